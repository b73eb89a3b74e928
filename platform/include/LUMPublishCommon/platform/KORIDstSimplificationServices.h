#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

/// @file
/// The simplification services.

/// The interface identifier of KORIDstSimplificationServices.
extern ExportedByKORPlatform const IID IID_KORIDstSimplificationServices;

/// @brief The entry of the simplification services.
class ExportedByKORPlatform KORIDstSimplificationServices : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORIDstSimplificationServices.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORIDstSimplificationServices".
  static const char* ClassName();

  /// @brief Whether a simplification can run now.
  /// @param data reserved.
  /// @return true when a session with product data is open.
  virtual bool IsAvailable(void* data = nullptr) = 0;
};

/// A smart pointer to the simplification services.
using KORIDstSimplificationServices_var = KORSmartPtr<KORIDstSimplificationServices>;

/// @brief Makes the simplification services.
/// @param[out] services them, with one reference for the caller; null on failure.
/// @retval S_OK made.
/// @retval E_FAIL the host refuses.
/// @retval E_OUTOFMEMORY no memory.
ExportedByKORPlatform HRESULT KORCreateDstSimplificationServices(KORIDstSimplificationServices*& services);
