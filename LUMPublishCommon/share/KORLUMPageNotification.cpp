/*
 * Takes a page notification apart into a name and a decoded payload, by a search for the first "="
 * and a fixed table of text replacements.
 */
#include "LUMPublishCommon/share/KORLUMPageNotification.h"

namespace {

struct Replacement {
  const char* Sequence;
  const char* Text;
};

// The order is the page's contract: "%" comes back first, so "%253A" ends as ":".
constexpr Replacement kDecoding[] = {
    {"%25", "%"}, {"%3A", ":"}, {"%2F", "/"}, {"%5B", "["}, {"%5D", "]"}, {"%2C", ","}, {"%20", " "}, {"%3C", "<"},
    {"%3E", ">"}, {"%5E", "^"}, {"%5C", "\\"}, {"%7B", "{"}, {"%7D", "}"}, {"%7C", "|"}, {"%22", "\""},
};

}  // namespace

void KORLUMPercentDecode(KORUnicodeString& payload) {
  // Each pass runs over the whole payload, including text that earlier passes produced: "%2520"
  // becomes "%20" and then a space.
  for (const Replacement& r : kDecoding) payload.ReplaceAll(KORUnicodeString(r.Sequence), KORUnicodeString(r.Text));
}

KORLUMPageNotification KORLUMSplitPageNotification(const KORUnicodeString& text) {
  KORLUMPageNotification notification;
  const int equals = text.SearchSubString(KORUnicodeString("="));
  if (equals < 0) {
    notification.Name = text;
    return notification;
  }
  notification.Name = text.SubString(0, equals);
  // Later "=" signs stay in the payload: for "a=b=c" the sign is at 1 and the length is 5, so 5 -
  // 1 - 1 = 3 characters remain, "b=c".
  notification.Payload = text.SubString(equals + 1, text.GetLengthInChar() - equals - 1);
  KORLUMPercentDecode(notification.Payload);
  return notification;
}
