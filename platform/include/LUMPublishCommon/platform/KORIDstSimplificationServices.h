#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

extern ExportedByKORPlatform const IID IID_KORIDstSimplificationServices;

// Entry of the simplification services.
class ExportedByKORPlatform KORIDstSimplificationServices : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  // Whether a simplification can run now (a session with product data is open). `data` is
  // reserved.
  virtual bool IsAvailable(void* data = nullptr) = 0;
};

using KORIDstSimplificationServices_var = KORSmartPtr<KORIDstSimplificationServices>;

// A new services object with one reference for the caller.
ExportedByKORPlatform HRESULT KORCreateDstSimplificationServices(KORIDstSimplificationServices*& services);
