#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

extern ExportedByKORPlatform const IID IID_KORIDstAdvSimplificationServices;

// Further simplification of a generated abstraction.
class ExportedByKORPlatform KORIDstAdvSimplificationServices : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  // Decimates the mesh of the generated object `result` to about `ratio` (0 < ratio <= 1) of
  // its triangles. `keepBorders` (1: keep open borders in place) and `reserved` may be updated.
  // E_INVALIDARG for a null or foreign object or a ratio outside (0, 1].
  virtual HRESULT SimplifyByRatio(KORBaseUnknown_var& result, double& ratio, unsigned char& keepBorders,
                                  int& reserved) = 0;
};

using KORIDstAdvSimplificationServices_var = KORSmartPtr<KORIDstAdvSimplificationServices>;

ExportedByKORPlatform HRESULT KORCreateDstAdvSimplificationServices(KORIDstAdvSimplificationServices*& services);
