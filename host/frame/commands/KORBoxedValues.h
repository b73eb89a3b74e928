#pragma once
#include <LUMPublishCommon/platform/KORBaseUnknown.h>
#include <LUMPublishCommon/platform/KORBinary.h>
#include <LUMPublishCommon/platform/KORListValKORBaseUnknown_var.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// The objects the boxing services make: one value, kept unchanged for the box's life.
template <class T>
class KORBoxedValue : public KORBaseUnknown {
 public:
  explicit KORBoxedValue(const T& value) : _Value(value) {}
  const T& Value() const { return _Value; }

 private:
  T _Value;
};

using KORBoxedUnicodeString = KORBoxedValue<KORUnicodeString>;
using KORBoxedList = KORBoxedValue<KORListValKORBaseUnknown_var>;
using KORBoxedBinary = KORBoxedValue<KORBinary>;
