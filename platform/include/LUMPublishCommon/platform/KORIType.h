#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"
#include "KORString.h"

extern ExportedByKORPlatform const IID IID_KORIType;

// A knowledge type of the product-data model (the same types that KORPLMTypeH names).
class ExportedByKORPlatform KORIType : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  virtual KORString GetName() = 0;
  // True when this type is `other` or derives from it.
  virtual bool IsSubTypeOf(KORIType* other) = 0;
};

using KORIType_var = KORSmartPtr<KORIType>;
