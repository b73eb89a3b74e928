#pragma once
#include "KORBaseUnknown.h"
#include "KORListValKORUnicodeString.h"
#include "KORSmartPtr.h"

extern ExportedByKORPlatform const IID IID_KORIPLMNavEntity;

// Attribute access of a navigable product-data object.
class ExportedByKORPlatform KORIPLMNavEntity : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  // Appends to `values`, in the order of `names`, the text of each named attribute the object
  // has; an attribute it does not have adds no value. Answers S_OK when every name had a value,
  // S_FALSE otherwise.
  virtual HRESULT GetAttributeValues(const KORListValKORUnicodeString& names, KORListValKORUnicodeString& values) = 0;
};

using KORIPLMNavEntity_var = KORSmartPtr<KORIPLMNavEntity>;
