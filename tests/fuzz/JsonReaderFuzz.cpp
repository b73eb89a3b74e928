// The host's JSON reader on any bytes: a parse succeeds exactly for JSON within the nesting
// limit, a failed parse leaves the root as it was, and every lookup of what parsed answers what
// the text holds.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <LUMPublishCommon/platform/KOROmxAny.h>
#include <LUMPublishCommon/platform/KOROmxJson.h>
#include <LUMPublishCommon/platform/KOROmxKeyString.h>
#include <LUMPublishCommon/platform/KOROmxUTF8String.h>

#include "FuzzCheck.h"
#include "HostJsonOracle.h"

using nlohmann::json;

namespace {

// Lookups copy the subtree they find, so the walk stops after this many values.
constexpr int maxValuesWalked = 2000;

// Both integer types of the library map to one kind. An integer literal that fits neither 64-bit
// type, such as 18446744073709551616, is held as a float, so KindReal is expected for it.
int KindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return KOROmxAny::KindInteger;
    case json::value_t::number_float:
      return KOROmxAny::KindReal;
    case json::value_t::boolean:
      return KOROmxAny::KindBoolean;
    case json::value_t::null:
      return KOROmxAny::KindNull;
    case json::value_t::string:
      return KOROmxAny::KindString;
    case json::value_t::array:
      return KOROmxAny::KindArray;
    case json::value_t::object:
      return KOROmxAny::KindMap;
    default:
      return KOROmxAny::KindEmpty;
  }
}

// GetInteger as documented: integers clamped to the int range, reals truncated and clamped, 0
// for anything else.
int IntegerOf(const json& v) {
  // Tested before is_number_integer(), which is true for unsigned values too: 18446744073709551615
  // read as int64 would be -1, while here it gives INT_MAX.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    return u <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(u) : INT_MAX;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    return i < INT_MIN ? INT_MIN : i > INT_MAX ? INT_MAX : static_cast<int>(i);
  }
  if (v.is_number_float()) {
    const double d = std::trunc(v.get<double>());
    if (std::isnan(d)) return 0;
    // Clamped before the cast, because converting an out-of-range double to int is undefined:
    // 1e300 gives INT_MAX, -2.7 arrives as -2.
    return d < INT_MIN ? INT_MIN : d > INT_MAX ? INT_MAX : static_cast<int>(d);
  }
  return 0;
}

KOROmxKeyString KeyOf(const std::string& utf8) { return KOROmxKeyString(KORUnicodeString(utf8.data(), utf8.size())); }

bool IsEmptyValue(const KOROmxAny& v) { return v.GetKind() == KOROmxAny::KindEmpty && v.Size() == 0; }

// A failed lookup leaves its output as it was.
void CheckMissingKey(const KOROmxAny& value, const std::string& key) {
  KOROmxAny out;
  // Starting as a map makes a lookup that clears or replaces the output with another kind show up
  // below.
  out.MakeEmptyMap();
  FuzzCheck(value.MapGetValue(KeyOf(key), out) < 0, "lookup of a key the value lacks succeeds");
  FuzzCheck(out.GetKind() == KOROmxAny::KindMap, "failed lookup changed its output");
}

void CheckScalars(const KOROmxAny& value, const json& expected) {
  FuzzCheck(value.GetKind() == KindOf(expected), "kind differs from the text");
  FuzzCheck(value.GetInteger() == IntegerOf(expected), "GetInteger differs from the text");
  FuzzCheck((value.GetBoolean() != 0) == (expected.is_boolean() && expected.get<bool>()), "GetBoolean differs");
  const std::string text = expected.is_string() ? expected.get<std::string>() : std::string();
  FuzzCheck(value.GetString().Utf8() == text, "GetString does not give the text back");
  // Only arrays have a size here: an object with three members is expected to answer 0.
  FuzzCheck(value.Size() == (expected.is_array() ? static_cast<int>(expected.size()) : 0), "Size differs");
}

// Compares every value reachable from `root` (up to the walk limit) with the oracle's tree.
void CheckSameTree(const KOROmxAny& root, const json& expected) {
  // Each entry owns its host value but only points into the oracle's tree, so `expected` must
  // outlive the walk unchanged.
  std::vector<std::pair<KOROmxAny, const json*>> stack;
  stack.emplace_back(root, &expected);
  for (int walked = 0; !stack.empty() && walked < maxValuesWalked; ++walked) {
    KOROmxAny value = std::move(stack.back().first);
    // Refers to the oracle's tree, not to the stack entry, so it stays valid after the pop and
    // when later pushes reallocate the stack.
    const json& want = *stack.back().second;
    stack.pop_back();
    CheckScalars(value, want);
    // Get counts from 1, so 0 and Size() + 1 lie just outside; for a scalar or an object these are
    // 0 and 1.
    FuzzCheck(IsEmptyValue(value.Get(0)) && IsEmptyValue(value.Get(value.Size() + 1)) &&
                  IsEmptyValue(value.Get(INT_MIN)),
              "Get out of range gives a value");

    const KOROmxAny copy(value);
    FuzzCheck(copy.GetKind() == value.GetKind() && copy.Size() == value.Size(), "copy differs from its source");

    if (want.is_array()) {
      CheckMissingKey(value, "");
      // CheckScalars has already aborted on differing sizes, so the index into `want` stays in
      // range; Get(1) is paired with want[0].
      for (int i = 1; i <= value.Size(); ++i) stack.emplace_back(value.Get(i), &want[static_cast<std::size_t>(i - 1)]);
    } else if (want.is_object()) {
      // Grows into "#" plus all keys, hence longer than each of them: keys "a" and "bc" give
      // "#abc".
      std::string absent = "#";
      for (const auto& [key, member] : want.items()) {
        KOROmxAny found;
        // For a repeated key the oracle keeps the last value, so {"a":1,"a":2} must yield 2 here.
        FuzzCheck(value.MapGetValue(KeyOf(key), found) >= 0, "member of the text not found");
        stack.emplace_back(std::move(found), &member);
        absent += key;
      }
      if (!want.contains(absent)) CheckMissingKey(value, absent);
    } else {
      CheckMissingKey(value, "x");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // An object whose one member is an array of an integer, a string and a nested object, so the
  // walk after a failed parse still compares several kinds.
  const json before = {{"before", {1, "x", {{"y", nullptr}}}}};

  KOROmxAny root;
  FuzzCheck(KOROmxJson().parse(KOROmxUTF8String(before.dump()), root) == S_OK, "reference text does not parse");
  // Parses into the root that already holds the reference value, so a failed parse that clears or
  // partly fills it is caught by the tree comparison.
  const HRESULT parsed = KOROmxJson().parse(KOROmxUTF8String(bytes), root);
  const std::optional<json> expected = ParseAsHostReaderShould(bytes);

  FuzzCheck(SUCCEEDED(parsed) == expected.has_value(), "parse result differs from what the text is");
  FuzzCheck(parsed == S_OK || parsed == E_FAIL, "parse answers neither S_OK nor E_FAIL");
  CheckSameTree(root, expected ? *expected : before);
  return 0;
}
