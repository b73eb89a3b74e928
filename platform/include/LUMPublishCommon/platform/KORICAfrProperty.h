#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"
#include "KORString.h"

extern ExportedByKORPlatform const IID IID_KORICAfrProperty;

// A named property of a frame component ("Url" of a web viewer). Values are boxed.
class ExportedByKORPlatform KORICAfrProperty : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  virtual KORString GetPropertyName() = 0;
  // Sets the value; the component acts on it at once (a web viewer shows the new address).
  // `notify` is reserved (callers pass 0). E_INVALIDARG when the value is not of the property's
  // kind (a boxed text for text properties).
  virtual HRESULT SetPropertyValue(const KORBaseUnknown_var& value, unsigned char notify) = 0;
  virtual HRESULT GetPropertyValue(KORBaseUnknown_var& value) = 0;
};

using KORICAfrProperty_var = KORSmartPtr<KORICAfrProperty>;
