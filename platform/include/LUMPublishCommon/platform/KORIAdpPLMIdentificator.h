#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

extern ExportedByKORPlatform const IID IID_KORIAdpPLMIdentificator;

// Identity of a stored product-data object, as the document-file services take it.
class ExportedByKORPlatform KORIAdpPLMIdentificator : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();
};

using KORIAdpPLMIdentificator_var = KORSmartPtr<KORIAdpPLMIdentificator>;
