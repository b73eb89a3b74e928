#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

/// @file
/// Identities of stored product-data objects.

/// The interface identifier of KORIAdpPLMIdentificator.
extern ExportedByKORPlatform const IID IID_KORIAdpPLMIdentificator;

/// @brief The identity of a stored product-data object, as the document-file services take it.
class ExportedByKORPlatform KORIAdpPLMIdentificator : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORIAdpPLMIdentificator.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORIAdpPLMIdentificator".
  static const char* ClassName();
};

/// A smart pointer to an identity.
using KORIAdpPLMIdentificator_var = KORSmartPtr<KORIAdpPLMIdentificator>;
