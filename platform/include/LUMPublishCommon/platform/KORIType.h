#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"
#include "KORString.h"

/// @file
/// Knowledge types.

/// The interface identifier of KORIType.
extern ExportedByKORPlatform const IID IID_KORIType;

/// @brief A knowledge type of the product-data model (the same types that KORPLMTypeH names).
class ExportedByKORPlatform KORIType : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORIType.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORIType".
  static const char* ClassName();

  /// @brief The type's name.
  /// @return it.
  virtual KORString GetName() = 0;
  /// @brief Whether this type is another or derives from it.
  /// @param other the other type.
  /// @return true when it is.
  virtual bool IsSubTypeOf(KORIType* other) = 0;
};

/// A smart pointer to a knowledge type.
using KORIType_var = KORSmartPtr<KORIType>;
