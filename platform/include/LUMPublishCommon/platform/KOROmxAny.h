#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORUnicodeString.h"

/// @file
/// JSON values.

class KOROmxKeyString;

/// @brief One JSON value, as KOROmxJson reads it. Lookups never throw: a missing member or a value of
///   another kind answers a failure code or an empty or zero value.
class ExportedByKORPlatform KOROmxAny {
 public:
  /// GetKind(): an integer number.
  static constexpr int KindInteger = 0;
  /// GetKind(): a number with a fraction or an exponent.
  static constexpr int KindReal = 1;
  /// GetKind(): true or false.
  static constexpr int KindBoolean = 2;
  /// GetKind(): null.
  static constexpr int KindNull = 3;
  /// GetKind(): a text.
  static constexpr int KindString = 4;
  /// GetKind(): an array.
  static constexpr int KindArray = 5;
  /// GetKind(): an object.
  static constexpr int KindMap = 6;
  /// GetKind(): no value (nothing read yet, an index out of range).
  static constexpr int KindEmpty = -1;

  /// @brief No value (KindEmpty).
  KOROmxAny();
  /// @brief A copy of a value.
  /// @param other the value copied.
  KOROmxAny(const KOROmxAny& other);
  /// @brief Takes over a value.
  /// @param other the value moved from; left empty.
  KOROmxAny(KOROmxAny&& other) noexcept;
  /// @brief Takes a copy of a value.
  /// @param other the value copied.
  /// @return this value.
  KOROmxAny& operator=(const KOROmxAny& other);
  /// @brief Takes over a value.
  /// @param other the value moved from.
  /// @return this value.
  KOROmxAny& operator=(KOROmxAny&& other) noexcept;
  /// @brief Frees the value.
  ~KOROmxAny();

  /// @brief Makes this value an empty object.
  void MakeEmptyMap();
  /// @brief A member of an object.
  /// @param key the member's name.
  /// @param[out] out a copy of its value; unchanged on failure.
  /// @retval S_OK this is an object holding the key.
  /// @retval E_FAIL it is not an object, or holds no such member.
  HRESULT MapGetValue(const KOROmxKeyString& key, KOROmxAny& out) const;
  /// @brief The element count of an array.
  /// @return it; 0 for any other kind.
  int Size() const;
  /// @brief An element of an array.
  /// @param index 1-based.
  /// @return a copy of it; an empty value when out of range or not an array.
  KOROmxAny Get(int index) const;
  /// @brief The text of a string value.
  /// @return it; empty for other kinds.
  KORUnicodeString GetString() const;
  /// @brief The value of a number.
  /// @return an integer's value (a real is truncated), clamped to the int range, so a size limit
  ///   beyond it stays a large limit; 0 for other kinds.
  int GetInteger() const;
  /// @brief The decimal text of a number.
  /// @return it, exact for every integer JSON carries ("12345678901"); empty for other kinds.
  KORUnicodeString GetNumberText() const;
  /// @brief The value of a boolean.
  /// @return 1 for true, 0 for false and for other kinds.
  unsigned char GetBoolean() const;
  /// @brief The kind of the value.
  /// @return one of the Kind constants.
  int GetKind() const;

 private:
  friend class KOROmxJson;
  struct Impl;
  Impl* _Impl;
};
