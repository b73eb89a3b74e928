#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

/// @file
/// The advanced simplification services.

/// The interface identifier of KORIDstAdvSimplificationServices.
extern ExportedByKORPlatform const IID IID_KORIDstAdvSimplificationServices;

/// @brief Further simplification of a generated abstraction.
class ExportedByKORPlatform KORIDstAdvSimplificationServices : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORIDstAdvSimplificationServices.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORIDstAdvSimplificationServices".
  static const char* ClassName();

  /// @brief Decimates the mesh of a generated object.
  /// @param[in,out] result the object GenerateAbstraction gave.
  /// @param[in,out] ratio the share of triangles to keep, 0 < ratio <= 1.
  /// @param[in,out] keepBorders 1: open borders stay in place.
  /// @param[in,out] reserved 0.
  /// @retval S_OK simplified.
  /// @retval E_INVALIDARG a null or foreign object, or a ratio outside (0, 1].
  virtual HRESULT SimplifyByRatio(KORBaseUnknown_var& result, double& ratio, unsigned char& keepBorders,
                                  int& reserved) = 0;
};

/// A smart pointer to the advanced services.
using KORIDstAdvSimplificationServices_var = KORSmartPtr<KORIDstAdvSimplificationServices>;

/// @brief Makes the advanced simplification services.
/// @param[out] services them, with one reference for the caller; null on failure.
/// @retval S_OK made.
/// @retval E_FAIL the host refuses.
/// @retval E_OUTOFMEMORY no memory.
ExportedByKORPlatform HRESULT KORCreateDstAdvSimplificationServices(KORIDstAdvSimplificationServices*& services);
