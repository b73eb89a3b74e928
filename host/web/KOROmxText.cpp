/*
 * Appends pieces of text to one byte string and copies the whole of it out on request, leaving the
 * stream as it was.
 */
#include <LUMPublishCommon/platform/KOROmxTextStream.h>
#include <LUMPublishCommon/platform/KOROmxUTF8String.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

KOROmxUTF8String::KOROmxUTF8String(const KORUnicodeString& text) : _Bytes(text.Utf8()) {}

KOROmxTextStream& KOROmxTextStream::operator<<(const KORUnicodeString& text) {
  _Text += text.Utf8();
  return *this;
}

KOROmxTextStream& KOROmxTextStream::operator<<(const char* text) {
  // A null pointer adds nothing.
  if (text) _Text += text;
  return *this;
}

void KOROmxTextStream::GetOutputUTF8(KOROmxUTF8String& out) const { out.bytes() = _Text; }
