#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

/// @file
/// Instances of references.

class KORIPLMNavReference;

/// The interface identifier of KORIPLMNavInstance.
extern ExportedByKORPlatform const IID IID_KORIPLMNavInstance;

/// @brief An instance: one use of a reference inside its parent reference.
class ExportedByKORPlatform KORIPLMNavInstance : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORIPLMNavInstance.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORIPLMNavInstance".
  static const char* ClassName();

  /// @brief The instantiated reference.
  /// @param[out] reference it, with one reference for the caller; null when unresolved.
  /// @return S_OK (look at `reference`).
  virtual HRESULT GetInstanceReference(KORIPLMNavReference*& reference) = 0;
};

/// A smart pointer to an instance.
using KORIPLMNavInstance_var = KORSmartPtr<KORIPLMNavInstance>;
