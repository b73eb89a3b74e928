// The module's reader of the supported-extensions answer on any body: all six entries or none,
// the caller's list kept in front, each entry holding exactly the texts and the limit the answer
// gives, copies equal to their source, and nothing left behind when the lists are deleted.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "HostJsonOracle.h"
#include "LUMPublishCommon/webclient/KORLUMMediaTypeEntry.h"

using nlohmann::json;

namespace {

constexpr const char* kMediaTypes[] = {"picture", "video", "sound", "3d_model", "document", "drawing"};

std::vector<std::string> TextsOf(const KORListValKORUnicodeString& list) {
  std::vector<std::string> texts;
  for (int i = 1; i <= list.Size(); ++i) texts.push_back(list[i].Utf8());
  return texts;
}

// The string elements of the array, in order.
std::vector<std::string> ExpectedExtensions(const json* list) {
  std::vector<std::string> texts;
  if (list && list->is_array())
    for (const json& element : *list)
      if (element.is_string()) texts.push_back(element.get<std::string>());
  return texts;
}

// Where the limit is plain: a missing member or one of another kind gives -1, an integer itself
// clamped to the int range, a text of digits its number clamped likewise.
bool LimitIsPlain(const json* limit, int& expected) {
  if (!limit || !(limit->is_number_integer() || limit->is_string())) {
    expected = -1;
    return true;
  }
  if (limit->is_number_integer()) {
    if (limit->is_number_unsigned()) {
      const auto u = limit->get<std::uint64_t>();
      expected = u > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(u);
    } else {
      const auto i = limit->get<std::int64_t>();
      expected = i < INT_MIN ? INT_MIN : i > INT_MAX ? INT_MAX : static_cast<int>(i);
    }
    return true;
  }
  const std::string& text = limit->get_ref<const std::string&>();
  if (text.empty() || text.size() > 40 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::size_t digits = text.size() - std::min(text.find_first_not_of('0'), text.size());
  expected = digits > 10 || std::stoll(text) > INT_MAX ? INT_MAX : static_cast<int>(std::stoll(text));
  return true;
}

bool SameEntry(const MediaTypeEntry& a, const MediaTypeEntry& b) {
  return a.TypeName == b.TypeName && a.MaxSize == b.MaxSize && TextsOf(a.Extensions) == TextsOf(b.Extensions);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Both fetch paths hand the reader the zero-terminated body as text.
  const std::string body(reinterpret_cast<const char*>(data), size);
  const KORUnicodeString answer(body.c_str());

  KORRawCollPV entries;
  auto* kept = new MediaTypeEntry;
  kept->TypeName = "kept";
  kept->Extensions.Append(KORUnicodeString("kvmd"));
  entries.Append(kept);

  std::vector<const MediaTypeEntry*> told;
  const bool usable = KORLUMAppendMediaTypes(answer, entries, [&](const MediaTypeEntry& e) { told.push_back(&e); });

  const std::optional<json> root = ParseAsHostReaderShould(answer.Utf8());
  const json* result = MemberOf(root ? &*root : nullptr, "result");
  FuzzCheck(usable == (result != nullptr && result->is_object()),
            "usable answer differs from an answer holding a \"result\" object");
  FuzzCheck(entries[1] == kept && kept->TypeName == KORUnicodeString("kept") && kept->Extensions.Size() == 1,
            "the caller's entry was changed");

  if (!usable) {
    FuzzCheck(entries.Size() == 1 && told.empty(), "an unusable answer appended or reported entries");
  } else {
    FuzzCheck(entries.Size() == 7 && told.size() == 6, "a usable answer did not append six entries");
    const json* maxSize = MemberOf(result, "maxsize");
    for (int i = 0; i < 6; ++i) {
      const auto* entry = static_cast<const MediaTypeEntry*>(entries[i + 2]);
      FuzzCheck(told[static_cast<std::size_t>(i)] == entry, "entries reported out of order");
      FuzzCheck(entry->TypeName == KORUnicodeString(kMediaTypes[i]), "media types out of order");
      FuzzCheck(TextsOf(entry->Extensions) == ExpectedExtensions(MemberOf(result, kMediaTypes[i])),
                "extensions are not the answer's texts");
      int limit = 0;
      if (LimitIsPlain(MemberOf(maxSize, kMediaTypes[i]), limit)) FuzzCheck(entry->MaxSize == limit, "limit is not the answer's");
    }
  }

  KORRawCollPV copies;
  KORLUMCopyMediaTypes(entries, copies);
  FuzzCheck(copies.Size() == entries.Size(), "copy lost entries");
  for (int i = 1; i <= copies.Size(); ++i)
    FuzzCheck(copies[i] != entries[i] && SameEntry(*static_cast<const MediaTypeEntry*>(copies[i]),
                                                   *static_cast<const MediaTypeEntry*>(entries[i])),
              "copy differs from its source");
  KORLUMDeleteMediaTypes(copies);
  KORLUMDeleteMediaTypes(entries);
  FuzzCheck(entries.Size() == 0 && copies.Size() == 0, "deleted lists are not empty");
  return 0;
}
