#pragma once
#include "KORListValKORUnicodeString.h"
#include "KORPlatformExport.h"

// Array of texts handed to the host's asynchronous services.
class ExportedByKORPlatform KOROmxBaseArray {
 public:
  void Append(const KORUnicodeString& text) { _Items.Append(text); }
  void Copy(const KOROmxBaseArray& other) { _Items = other._Items; }
  // Empties the array before destruction.
  void Die() { _Items.RemoveAll(); }
  int Size() const { return _Items.Size(); }
  const KORUnicodeString& Get(int position) const { return _Items[position]; }  // 1-based

 private:
  KORListValKORUnicodeString _Items;
};
