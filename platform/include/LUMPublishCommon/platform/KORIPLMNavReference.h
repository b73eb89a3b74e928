#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

extern ExportedByKORPlatform const IID IID_KORIPLMNavReference;

// Navigation side of a product reference: what instances and occurrences stand for.
class ExportedByKORPlatform KORIPLMNavReference : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  // Number of instances aggregated under this reference.
  virtual int GetInstanceCount() = 0;
};

using KORIPLMNavReference_var = KORSmartPtr<KORIPLMNavReference>;
