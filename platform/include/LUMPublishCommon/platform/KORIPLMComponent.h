#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

/// @file
/// Components of the product-data model.

class KORIAdpPLMIdentificator;

/// The interface identifier of KORIPLMComponent.
extern ExportedByKORPlatform const IID IID_KORIPLMComponent;

/// @brief A component of the product-data model: a reference, an instance, an occurrence or a
///   document. Its type is read through KORPLMTypeH.
class ExportedByKORPlatform KORIPLMComponent : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORIPLMComponent.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORIPLMComponent".
  static const char* ClassName();

  /// @brief The stored identity of the component; only documents have one.
  /// @param[out] identificator it, with one reference for the caller; null when the component has none.
  /// @retval S_OK given.
  /// @retval S_FALSE the component has none.
  /// @retval E_OUTOFMEMORY no memory.
  virtual HRESULT GetIdentificator(KORIAdpPLMIdentificator*& identificator) = 0;
};

/// A smart pointer to a component.
using KORIPLMComponent_var = KORSmartPtr<KORIPLMComponent>;
