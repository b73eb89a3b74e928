#include "LUMPublishCommon/webclient/KORLUMMediaTypeEntry.h"

#include <new>

#include <LUMPublishCommon/platform/KOROmxAny.h>
#include <LUMPublishCommon/platform/KOROmxJson.h>
#include <LUMPublishCommon/platform/KOROmxKeyString.h>
#include <LUMPublishCommon/platform/KOROmxUTF8String.h>

namespace {

constexpr const char* kMediaTypes[] = {"picture", "video", "sound", "3d_model", "document", "drawing"};

// An integer, or a decimal text; anything else reads as no limit.
int ReadLimit(const KOROmxAny& maxSize, const char* type) {
  int limit = -1;
  KOROmxAny value;
  if (maxSize.MapGetValue(type, value) < 0) return limit;
  if (value.GetKind() == KOROmxAny::KindInteger) limit = value.GetInteger();
  else if (value.GetKind() == KOROmxAny::KindString) value.GetString().ConvertToNum(&limit, "%d");
  return limit;
}

}  // namespace

bool KORLUMAppendMediaTypes(const KORUnicodeString& answer, KORRawCollPV& entries,
                            const std::function<void(const MediaTypeEntry&)>& onEntry) {
  KOROmxAny root;
  root.MakeEmptyMap();
  KOROmxJson().parse(KOROmxUTF8String(answer), root);  // a text that does not parse leaves the empty map
  KOROmxAny result;
  // A "result" that is no object (null, a number) carries no list: no answer, and no cache.
  if (root.MapGetValue("result", result) < 0 || result.GetKind() != KOROmxAny::KindMap) return false;
  KOROmxAny maxSize;
  result.MapGetValue("maxsize", maxSize);  // missing: every limit stays -1

  // All six entries or none, so a fetch never leaves a partial cache.
  KORRawCollPV made;
  for (const char* type : kMediaTypes) {
    auto* entry = new (std::nothrow) MediaTypeEntry;
    if (!entry) {
      KORLUMDeleteMediaTypes(made);
      return false;
    }
    entry->TypeName = type;
    entry->MaxSize = ReadLimit(maxSize, type);
    KOROmxAny list;
    if (result.MapGetValue(type, list) >= 0)
      for (int i = 1; i <= list.Size(); ++i) {
        const KOROmxAny element = list.Get(i);
        // Only texts are extensions; another kind has no text to compare with.
        if (element.GetKind() == KOROmxAny::KindString) entry->Extensions.Append(element.GetString());
      }
    made.Append(entry);
  }
  for (int i = 1; i <= made.Size(); ++i) {
    entries.Append(made[i]);
    if (onEntry) onEntry(*static_cast<MediaTypeEntry*>(made[i]));
  }
  return true;
}

void KORLUMCopyMediaTypes(const KORRawCollPV& from, KORRawCollPV& to) {
  // All or nothing: a partial copy would answer S_FALSE for extensions it lost.
  KORRawCollPV made;
  for (int i = 1; i <= from.Size(); ++i) {
    const auto* source = static_cast<const MediaTypeEntry*>(from[i]);
    auto* copy = new (std::nothrow) MediaTypeEntry;
    if (!copy) {
      KORLUMDeleteMediaTypes(made);
      return;
    }
    copy->TypeName = source->TypeName;
    copy->Extensions = source->Extensions;
    copy->MaxSize = source->MaxSize;
    made.Append(copy);
  }
  for (int i = 1; i <= made.Size(); ++i) to.Append(made[i]);
}

void KORLUMDeleteMediaTypes(KORRawCollPV& entries) {
  for (int i = entries.Size(); i >= 1; --i) {
    auto* entry = static_cast<MediaTypeEntry*>(entries[i]);
    entry->Extensions.RemoveAll();
    delete entry;
  }
  entries.RemoveAll();
}
