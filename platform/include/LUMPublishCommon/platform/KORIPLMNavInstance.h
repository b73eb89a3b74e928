#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

class KORIPLMNavReference;

extern ExportedByKORPlatform const IID IID_KORIPLMNavInstance;

// An instance: one use of a reference inside its parent reference.
class ExportedByKORPlatform KORIPLMNavInstance : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  // The instantiated reference, with one reference for the caller (null when unresolved).
  virtual HRESULT GetInstanceReference(KORIPLMNavReference*& reference) = 0;
};

using KORIPLMNavInstance_var = KORSmartPtr<KORIPLMNavInstance>;
