// The share page's notification as the panel controller reads it, on any bytes: the split at the
// first "=", the percent decoding and the reading of the payload's strings; and the completion
// script built from those strings, which must hold exactly three string literals that read back
// as the values, whatever they contain.
#include <cstdint>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KOROmxAny.h>
#include <LUMPublishCommon/platform/KOROmxJson.h>
#include <LUMPublishCommon/platform/KOROmxKeyString.h>
#include <LUMPublishCommon/platform/KOROmxUTF8String.h>

#include "FuzzCheck.h"
#include "LUMPublishCommon/share/KORLUMPageNotification.h"
#include "LUMPublishCommon/share/KORLUMUploadDoneScript.h"

namespace {

// Reads a double-quoted literal at `at` the way a script engine does, giving its value in
// UTF-8; false when the text leaves the literal in a way no engine would accept as one.
bool ReadLiteral(const std::string& s, std::size_t& at, std::string& value) {
  if (at >= s.size() || s[at] != '"') return false;
  for (++at; at < s.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(s[at]);
    if (c == '"') {
      ++at;
      return true;
    }
    if (c == '\n' || c == '\r' || c < 0x20) return false;  // a line break or control character ends it badly
    if (c == 0xE2 && at + 2 < s.size() && static_cast<unsigned char>(s[at + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[at + 2]) & 0xFE) == 0xA8)
      return false;
    if (c == '<' && at + 1 < s.size() && s[at + 1] == '/') return false;  // would end an inline script
    if (c != '\\') {
      value += static_cast<char>(c);
      continue;
    }
    if (++at >= s.size()) return false;
    switch (s[at]) {
      case 'n': value += '\n'; break;
      case 'r': value += '\r'; break;
      case 't': value += '\t'; break;
      case 'u': {
        if (at + 4 >= s.size()) return false;
        const unsigned code = static_cast<unsigned>(std::stoul(s.substr(at + 1, 4), nullptr, 16));
        at += 4;
        if (code < 0x80) {
          value += static_cast<char>(code);
        } else {  // only U+2028 and U+2029 are written this way above 0x7F
          value += "\xE2\x80";
          value += static_cast<char>(0x80 | (code & 0x3F));
        }
        break;
      }
      default: value += s[at];  // \" \' \\ \/
    }
  }
  return false;
}

void CheckScript(const KORUnicodeString& a, const KORUnicodeString& b, const KORUnicodeString& c) {
  const std::string script = KORLUMUploadDoneScript(a, b, c).Utf8();
  const std::string head = "uploadDone(";
  FuzzCheck(script.compare(0, head.size(), head) == 0, "the script does not start with the call");
  std::size_t at = head.size();
  std::vector<std::string> values(3);
  for (int i = 0; i < 3; ++i) {
    FuzzCheck(ReadLiteral(script, at, values[static_cast<std::size_t>(i)]), "a value left its string literal");
    if (i < 2) {
      FuzzCheck(at < script.size() && script[at] == ',', "the literals are not separated by a comma");
      ++at;
    }
  }
  FuzzCheck(script.substr(at) == ");", "the script goes on after the call");
  FuzzCheck(values[0] == a.Utf8() && values[1] == b.Utf8() && values[2] == c.Utf8(),
            "a literal does not read back as its value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const KORUnicodeString text(reinterpret_cast<const char*>(data), size);
  const KORLUMPageNotification notification = KORLUMSplitPageNotification(text);
  FuzzCheck(notification.Name.GetLengthInByte() <= text.GetLengthInByte(), "the name is longer than the text");
  FuzzCheck(notification.Payload.GetLengthInByte() <= text.GetLengthInByte(), "decoding made the payload longer");
  FuzzCheck(notification.Name.SearchSubString("=") < 0, "the name holds an equals sign");

  KOROmxAny root;
  root.MakeEmptyMap();
  KOROmxJson().parse(KOROmxUTF8String(notification.Payload), root);
  KORUnicodeString values[3];
  const char* keys[3] = {"platform_instance", "community_id", "content_type"};
  for (int i = 0; i < 3; ++i) {
    KOROmxAny value;
    if (root.MapGetValue(KOROmxKeyString(keys[i]), value) >= 0) values[i] = value.GetString();
  }
  CheckScript(values[0], values[1], values[2]);
  // The page's own bytes as values, too: a server may send anything as a media id.
  CheckScript(notification.Name, notification.Payload, text);
  return 0;
}
