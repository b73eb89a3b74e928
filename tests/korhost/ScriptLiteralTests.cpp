// korhost reads the page's completion call as the page does: JavaScript string literals.
#include <gtest/gtest.h>

#include "LUMPublishCommon/share/KORLUMUploadDoneScript.h"
#include "host/app/flows/KorhostScriptLiteral.h"

namespace {

using Values = std::vector<std::string>;

// Each value goes in as the first and the third argument with 1001 between them, so a quote, comma
// or bracket that ended its literal too early would also upset the arguments after it.
TEST(KorhostScriptLiteral, WhatTheModuleWritesIsReadBackExactly) {
  // The length 8 keeps the text behind the NUL: 3 letters, the zero byte and 4 letters. Without it
  // the string would end at "nul".
  const Values awkward = {
      "it's", "say \"hi\"", "back\\slash", "\\'", "line\nbreak\r\ttab", std::string("nul\0byte", 8), "\x01\x1f\x7f",
      "</script><script>alert(1)</script>", "\xE2\x80\xA8 and \xE2\x80\xA9", "caf\xC3\xA9 \xF0\x9F\x98\x80", "",
      "10001", "a,b)c", "uploadDone(\"x\")"};
  for (const std::string& value : awkward) {
    SCOPED_TRACE(value);
    const KORUnicodeString text{std::string_view(value)};
    const std::string script = KORLUMUploadDoneScript(text, KORUnicodeString("1001"), text).Utf8();
    const auto read = KorhostCallStringArguments(script, "uploadDone");
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(read.has_value()) << script;
    EXPECT_EQ(*read, (Values{value, "1001", value})) << script;
  }
}

TEST(KorhostScriptLiteral, EveryFormOfTheLanguageIsRead) {
  const std::vector<std::pair<std::string, std::optional<Values>>> cases = {
      {"uploadDone('single', \"double\");", Values{"single", "double"}},
      {"  uploadDone ( 'a' ,\t'b' ) ;", std::nullopt},  // a space before "(" is another text
      {"uploadDone( 'a' ,\t'b' ) ;", Values{"a", "b"}},
      {"uploadDone('\\x41\\u0042\\u{43}\\u{1F600}\\uD83D\\uDE00');", Values{"ABC\xF0\x9F\x98\x80\xF0\x9F\x98\x80"}},
      {"uploadDone('\\b\\f\\v\\0\\q\\\"');", Values{std::string("\b\f\v\0q\"", 6)}},
      {"uploadDone('lone \\uD800 half');", Values{"lone \xEF\xBF\xBD half"}},
      {"uploadDone('joined \\\nline');", Values{"joined line"}},
      {"uploadDone();", Values{}},
      // Not string literals, or not whole ones: nothing is read.
      {"uploadDone(10001, '1001');", std::nullopt},
      {"uploadDone('open);", std::nullopt},
      {"uploadDone('a'", std::nullopt},
      {"uploadDone('raw\nbreak');", std::nullopt},
      {"uploadDone('\\x4');", std::nullopt},
      {"uploadDone('\\u{110000}');", std::nullopt},
      {"uploadDone('\\01');", std::nullopt},
      {"somethingElse('a');", std::nullopt},
  };
  for (const auto& [script, expected] : cases) {
    SCOPED_TRACE(script);
    EXPECT_EQ(KorhostCallStringArguments(script, "uploadDone"), expected);
  }
}

}  // namespace
