/*
 * Holds one JSON value behind a pointer and offers typed reads of it. Containers are walked by
 * copying: MapGetValue and Get hand out independent values, so changing a child does not reach its
 * parent. KOROmxJson::parse puts a parsed document into the same _Impl, and a discarded json marks
 * the empty state.
 */
#include <LUMPublishCommon/platform/KOROmxAny.h>

#include <climits>
#include <cmath>
#include <new>

#include <LUMPublishCommon/platform/KOROmxKeyString.h>

#include "host/web/KOROmxAnyImpl.h"

using nlohmann::json;

// Every operation tolerates a null _Impl (no memory at construction): it then acts as empty.
KOROmxAny::KOROmxAny() : _Impl(new (std::nothrow) Impl) {}

KOROmxAny::KOROmxAny(const KOROmxAny& other) : _Impl(new (std::nothrow) Impl) {
  if (_Impl && other._Impl) {
    try {
      _Impl->value = other._Impl->value;
    } catch (...) {
      // A copy that runs out of memory ends up empty instead of throwing.
      _Impl->value = json(json::value_t::discarded);
    }
  }
}

KOROmxAny::KOROmxAny(KOROmxAny&& other) noexcept : _Impl(other._Impl) { other._Impl = nullptr; }

KOROmxAny& KOROmxAny::operator=(const KOROmxAny& other) {
  if (this != &other) {
    KOROmxAny copy(other);
    std::swap(_Impl, copy._Impl);
  }
  return *this;
}

KOROmxAny& KOROmxAny::operator=(KOROmxAny&& other) noexcept {
  // The source receives this object's old value and frees it later; moving onto itself changes
  // nothing.
  std::swap(_Impl, other._Impl);
  return *this;
}

KOROmxAny::~KOROmxAny() { delete _Impl; }

void KOROmxAny::MakeEmptyMap() {
  if (!_Impl) _Impl = new (std::nothrow) Impl;
  if (_Impl) _Impl->value = json::object();
}

HRESULT KOROmxAny::MapGetValue(const KOROmxKeyString& key, KOROmxAny& out) const {
  if (!_Impl || !_Impl->value.is_object()) return E_FAIL;
  const auto it = _Impl->value.find(key.Utf8());
  if (it == _Impl->value.end()) return E_FAIL;
  // The child is copied into a local first, so a failure leaves `out` unchanged and `out` may be
  // the map itself.
  KOROmxAny found;
  if (!found._Impl) return E_OUTOFMEMORY;
  try {
    found._Impl->value = *it;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  out = std::move(found);
  return S_OK;
}

int KOROmxAny::Size() const {
  if (!_Impl || !_Impl->value.is_array()) return 0;
  const auto n = _Impl->value.size();
  return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

KOROmxAny KOROmxAny::Get(int index) const {
  KOROmxAny element;
  // Indexes start at 1: in a three-element array 1 reads slot 0 and 3 reads slot 2, while 0 and 4
  // give an empty value. Size() is 0 for a null _Impl, so the read below never meets one.
  if (index < 1 || index > Size() || !element._Impl) return element;
  try {
    element._Impl->value = _Impl->value[static_cast<std::size_t>(index - 1)];
  } catch (...) {
    element._Impl->value = json(json::value_t::discarded);
  }
  return element;
}

KORUnicodeString KOROmxAny::GetString() const {
  if (!_Impl || !_Impl->value.is_string()) return KORUnicodeString();
  const auto& s = _Impl->value.get_ref<const std::string&>();
  return KORUnicodeString(s.data(), s.size());
}

int KOROmxAny::GetInteger() const {
  if (!_Impl) return 0;
  const json& v = _Impl->value;
  // Tested first because is_number_integer() is also true for unsigned values. 3000000000 becomes
  // INT_MAX here.
  if (v.is_number_unsigned()) {
    const auto u = v.get<json::number_unsigned_t>();
    return u > static_cast<json::number_unsigned_t>(INT_MAX) ? INT_MAX : static_cast<int>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<json::number_integer_t>();
    return i < INT_MIN ? INT_MIN : i > INT_MAX ? INT_MAX : static_cast<int>(i);
  }
  if (v.is_number_float()) {
    const double d = std::trunc(v.get<double>());
    // Casting NaN or an out-of-range double to int is undefined, hence this test and the clamp;
    // -2.9 has become -2 by now.
    if (std::isnan(d)) return 0;
    return d < INT_MIN ? INT_MIN : d > INT_MAX ? INT_MAX : static_cast<int>(d);
  }
  return 0;
}

// Keeps digits that GetInteger would clamp: 3000000000 stays "3000000000".
KORUnicodeString KOROmxAny::GetNumberText() const {
  if (!_Impl || !_Impl->value.is_number()) return KORUnicodeString();
  const std::string text = _Impl->value.dump();
  return KORUnicodeString(text.data(), text.size());
}

unsigned char KOROmxAny::GetBoolean() const {
  return (_Impl && _Impl->value.is_boolean() && _Impl->value.get<bool>()) ? 1 : 0;
}

int KOROmxAny::GetKind() const {
  if (!_Impl) return KindEmpty;
  switch (_Impl->value.type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return KindInteger;
    case json::value_t::number_float:
      return KindReal;
    case json::value_t::boolean:
      return KindBoolean;
    case json::value_t::null:
      return KindNull;
    case json::value_t::string:
      return KindString;
    case json::value_t::array:
      return KindArray;
    case json::value_t::object:
      return KindMap;
    default:
      // Discarded values land here, so empty stays distinct from a JSON null.
      return KindEmpty;
  }
}
