#pragma once
#include "KORBaseUnknown.h"
#include "KORListValKORUnicodeString.h"
#include "KORSmartPtr.h"

/// @file
/// Attributes of product-data objects.

/// The interface identifier of KORIPLMNavEntity.
extern ExportedByKORPlatform const IID IID_KORIPLMNavEntity;

/// @brief Attribute access of a navigable product-data object.
class ExportedByKORPlatform KORIPLMNavEntity : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORIPLMNavEntity.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORIPLMNavEntity".
  static const char* ClassName();

  /// @brief The texts of named attributes.
  /// @param names the attributes' names.
  /// @param[in,out] values receives, in the order of `names`, the text of each named attribute the
  ///   object has; an attribute it does not have adds no value.
  /// @retval S_OK every name had a value.
  /// @retval S_FALSE some had none.
  virtual HRESULT GetAttributeValues(const KORListValKORUnicodeString& names, KORListValKORUnicodeString& values) = 0;
};

/// A smart pointer to a navigable entity.
using KORIPLMNavEntity_var = KORSmartPtr<KORIPLMNavEntity>;
