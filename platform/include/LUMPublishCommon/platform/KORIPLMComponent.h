#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

class KORIAdpPLMIdentificator;

extern ExportedByKORPlatform const IID IID_KORIPLMComponent;

// A component of the product-data model: a reference, an instance, an occurrence or a document.
// Its type is read through KORPLMTypeH.
class ExportedByKORPlatform KORIPLMComponent : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  // Fills `identificator` with the stored identity of the component, holding one reference for
  // the caller, or leaves it null when the component has none (only documents have one).
  virtual HRESULT GetIdentificator(KORIAdpPLMIdentificator*& identificator) = 0;
};

using KORIPLMComponent_var = KORSmartPtr<KORIPLMComponent>;
