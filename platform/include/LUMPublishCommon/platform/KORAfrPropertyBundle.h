#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"

// A set of named text properties given to a component when it is created (the "Command" of a
// command starter).
class ExportedByKORPlatform KORAfrPropertyBundle {
 public:
  KORAfrPropertyBundle();
  KORAfrPropertyBundle(const KORAfrPropertyBundle& other);
  KORAfrPropertyBundle& operator=(const KORAfrPropertyBundle& other);
  ~KORAfrPropertyBundle();

  // Sets or replaces the property.
  void PutKORString(const KORString& name, const KORString& value);
  // S_OK and the value when the property is set; E_FAIL and `value` unchanged otherwise.
  HRESULT GetKORString(const KORString& name, KORString& value) const;
  int Size() const;

 private:
  struct Impl;
  Impl* _Impl;
};
