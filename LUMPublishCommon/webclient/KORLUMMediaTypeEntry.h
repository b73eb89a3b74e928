#pragma once
#include <functional>

#include <LUMPublishCommon/platform/KORListValKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORRawCollPV.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// One media type of the community server with the extensions it accepts and its size limit.
// Entries are made one at a time with the global operator new and owned by the list holding them.
struct MediaTypeEntry {
  KORUnicodeString TypeName;
  KORListValKORUnicodeString Extensions;
  int MaxSize = -1;  // bytes; -1 when the server gave no limit
};

// Reads the answer of "api/media/getsupportedfileextensionspertype" and appends one entry per
// media type, in the fixed media type order, calling `onEntry` for each one appended. Answers
// false, appending nothing, when the answer has no "result" (or no memory was obtained).
bool KORLUMAppendMediaTypes(const KORUnicodeString& answer, KORRawCollPV& entries,
                            const std::function<void(const MediaTypeEntry&)>& onEntry);

// Appends a copy of each entry of `from` to `to`, in order.
void KORLUMCopyMediaTypes(const KORRawCollPV& from, KORRawCollPV& to);

// Deletes the entries from the last to the first and empties the list.
void KORLUMDeleteMediaTypes(KORRawCollPV& entries);
