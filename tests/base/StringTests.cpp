/*
 * Pins down the contract of KORUnicodeString and, briefly, KORString, using literal inputs with
 * their expected lengths, return codes and UTF-8 bytes. Each test builds its own strings, so no
 * state or order links them. Several return values differ from the usual C or standard library
 * habits, and callers depend on them.
 */
#include <gtest/gtest.h>

#include <climits>

#include <LUMPublishCommon/platform/KORString.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

TEST(UnicodeString, LengthsCountCharactersAndBytes) {
  const KORUnicodeString s("Größe ✓");
  // Seven characters take 11 bytes: G, r, e and the space need one each, ö and ß two each, and the
  // check mark three.
  EXPECT_EQ(s.GetLengthInChar(), 7);
  EXPECT_EQ(s.GetLengthInByte(), 11);
  EXPECT_STREQ(s.ConvertToChar(), "Größe ✓");
  EXPECT_EQ(KORUnicodeString(nullptr).GetLengthInChar(), 0);
}

TEST(UnicodeString, InvalidUtf8BecomesReplacementCharacter) {
  // Both literals are cut in two because a hex escape would otherwise swallow the following b.
  // 0xFF can never occur in UTF-8, and the final 0xC3 lacks its second byte; each becomes one
  // U+FFFD.
  const KORUnicodeString s("a\xFF" "b\xC3");
  EXPECT_STREQ(s.ConvertToChar(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(s.GetLengthInChar(), 4);
}

TEST(UnicodeString, CompareAnswersPositiveOnlyForEqualStrings) {
  // Unlike strcmp, 0 means different here, so a test for equality has to ask for a result above 0.
  EXPECT_GT(KORUnicodeString("media").Compare("media"), 0);
  EXPECT_EQ(KORUnicodeString("media").Compare("Media"), 0);
  EXPECT_EQ(KORUnicodeString("").Compare("x"), 0);
  EXPECT_GT(KORUnicodeString("").Compare(KORUnicodeString()), 0);
}

TEST(UnicodeString, CharacterPositionsAndSubStrings) {
  const KORUnicodeString s("äb/ç");
  EXPECT_EQ(s.CharAt(0), U'ä');
  EXPECT_EQ(s.CharAt(3), U'ç');
  EXPECT_EQ(s.CharAt(4), 0u);
  EXPECT_EQ(s.LastChar(), U'ç');
  EXPECT_STREQ(s.SubString(1, 2).ConvertToChar(), "b/");
  EXPECT_STREQ(s.SubString(2, 99).ConvertToChar(), "/ç");
  EXPECT_EQ(s.SearchSubString("ç"), 3);
  EXPECT_EQ(s.SearchSubString("x"), -1);
}

TEST(UnicodeString, ConvertToCharIntoBufferNeverSplitsACharacter) {
  const KORUnicodeString s("aé");
  char buffer[3];
  // The text needs 3 bytes and a terminator, one more than the buffer has. The whole é is left
  // out, and the result counts the bytes written without the terminator.
  EXPECT_EQ(s.ConvertToChar(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "a");
  char big[8];
  EXPECT_EQ(s.ConvertToChar(big, sizeof big), 3);
  EXPECT_STREQ(big, "aé");
}

TEST(UnicodeString, NumbersFormatAndParse) {
  KORUnicodeString s;
  s.BuildFromNum(812);
  EXPECT_STREQ(s.ConvertToChar(), "812");
  s.BuildFromNum(0.75, "%g");
  EXPECT_STREQ(s.ConvertToChar(), "0.75");

  struct Case {
    const char* text;
    int converted;
    int value;
  };
  // The count follows sscanf: 1 for a number, 0 for text that is none, -1 for empty or blank
  // input, and without a number the 99 stays. Values out of range are clamped: 4294967297 is 2^32
  // + 1 and gives INT_MAX, not the 1 a plain cut to 32 bits would leave.
  for (const Case& c : {Case{"42", 1, 42}, Case{"-3", 1, -3}, Case{" +5", 1, 5}, Case{"7abc", 1, 7}, Case{"abc", 0, 99},
                        Case{"", -1, 99}, Case{"  ", -1, 99}, Case{"4294967297", 1, INT_MAX},
                        Case{"-99999999999999999999", 1, INT_MIN}}) {
    int value = 99;
    EXPECT_EQ(KORUnicodeString(c.text).ConvertToNum(&value, "%d"), c.converted) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(UnicodeString, ReplaceAllAndAppend) {
  KORUnicodeString s("a%22b%22");
  EXPECT_EQ(s.ReplaceAll("%22", "\""), 2);
  EXPECT_STREQ(s.ConvertToChar(), "a\"b\"");
  EXPECT_EQ(s.ReplaceAll("", "x"), 0);
  s += "/";
  EXPECT_STREQ((s + "api").ConvertToChar(), "a\"b\"/api");
}

TEST(String, IdentifiersCompareByValue) {
  EXPECT_EQ(KORString("SelectionList"), KORString(std::string("SelectionList")));
  EXPECT_NE(KORString("a"), KORString("b"));
  EXPECT_STREQ(KORString(static_cast<const char*>(nullptr)).CastToCharPtr(), "");
}
