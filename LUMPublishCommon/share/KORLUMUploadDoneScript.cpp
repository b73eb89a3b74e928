/*
 * Builds the script text that reports a finished upload to the share page, escaping each value
 * over its UTF-8 bytes before it goes between the quotes.
 */
#include "LUMPublishCommon/share/KORLUMUploadDoneScript.h"

#include <cstdio>
#include <string>

// Working on single bytes is enough: in UTF-8 no byte of a multi-byte character equals an ASCII
// one, so such characters are copied unchanged, apart from the two line separators.
KORUnicodeString KORLUMJavaScriptStringBody(const KORUnicodeString& value) {
  const std::string& in = value.Utf8();  // valid UTF-8: the string replaces invalid bytes
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\'': out += "\\'"; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      out += escaped;
    } else if (c == '<' && i + 1 < in.size() && in[i + 1] == '/') {
      out += "<\\/";  // "</script>" must not end an inline script
      ++i;
    } else if (c == 0xE2 && i + 2 < in.size() && static_cast<unsigned char>(in[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(in[i + 2]) == 0xA8 || static_cast<unsigned char>(in[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 end a line in older script engines.
      out += static_cast<unsigned char>(in[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // Together with the loop's own step this passes all three bytes, E2 80 A8 or E2 80 A9.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return KORUnicodeString(out);
}

// The values a"b, 7 and video give uploadDone("a\"b","7","video");
KORUnicodeString KORLUMUploadDoneScript(const KORUnicodeString& mediaId, const KORUnicodeString& communityId,
                                        const KORUnicodeString& contentType) {
  return KORUnicodeString("uploadDone(\"") + KORLUMJavaScriptStringBody(mediaId) + "\",\"" +
         KORLUMJavaScriptStringBody(communityId) + "\",\"" + KORLUMJavaScriptStringBody(contentType) + "\");";
}
