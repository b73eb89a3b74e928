#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORUnicodeString.h"

class KOROmxKeyString;

// One JSON value. Lookups never throw: a missing member or a value of another kind answers a
// failure code or an empty/zero value.
class ExportedByKORPlatform KOROmxAny {
 public:
  // Kind codes.
  static constexpr int KindInteger = 0;
  static constexpr int KindReal = 1;
  static constexpr int KindBoolean = 2;
  static constexpr int KindNull = 3;
  static constexpr int KindString = 4;
  static constexpr int KindArray = 5;
  static constexpr int KindMap = 6;
  static constexpr int KindEmpty = -1;

  KOROmxAny();
  KOROmxAny(const KOROmxAny& other);
  KOROmxAny(KOROmxAny&& other) noexcept;
  KOROmxAny& operator=(const KOROmxAny& other);
  KOROmxAny& operator=(KOROmxAny&& other) noexcept;
  ~KOROmxAny();

  void MakeEmptyMap();
  // S_OK and the member's value when this is an object holding the key; E_FAIL otherwise.
  HRESULT MapGetValue(const KOROmxKeyString& key, KOROmxAny& out) const;
  // Element count of an array; 0 for anything else.
  int Size() const;
  // Element at a 1-based index of an array; an empty value when out of range.
  KOROmxAny Get(int index) const;
  // Text of a string value; empty for other kinds.
  KORUnicodeString GetString() const;
  // Value of an integer (a real is truncated), clamped to the int range, so a size limit beyond
  // it stays a large limit; 0 for other kinds.
  int GetInteger() const;
  // Decimal text of a number, exact for every integer JSON carries ("12345678901"); empty for
  // other kinds.
  KORUnicodeString GetNumberText() const;
  unsigned char GetBoolean() const;
  int GetKind() const;

 private:
  friend class KOROmxJson;
  struct Impl;
  Impl* _Impl;
};
