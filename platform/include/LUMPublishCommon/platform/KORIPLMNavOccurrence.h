#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

class KORIPLMNavReference;

extern ExportedByKORPlatform const IID IID_KORIPLMNavOccurrence;

// An occurrence: one place of a reference in the expanded product tree.
class ExportedByKORPlatform KORIPLMNavOccurrence : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  // The reference shown at this place, with one reference for the caller (null when unresolved).
  virtual HRESULT GetOccurrenceReference(KORIPLMNavReference*& reference) = 0;
};

using KORIPLMNavOccurrence_var = KORSmartPtr<KORIPLMNavOccurrence>;
