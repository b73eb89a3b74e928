/*
 * Checks the small value types of the platform layer: JSON trees, text and byte containers, ids
 * and session arguments. The JSON tests go through Parse, which turns a text into a KOROmxAny
 * tree, and Member, which steps down that tree one key at a time. The other tests build their
 * values directly and compare what comes back, including for null, out-of-range and malformed
 * input. The session arguments are static state, so the test that uses them clears them before and
 * after.
 */
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KOROmxAny.h>
#include <LUMPublishCommon/platform/KOROmxBaseArray.h>
#include <LUMPublishCommon/platform/KOROmxJson.h>
#include <LUMPublishCommon/platform/KOROmxKeyString.h>
#include <LUMPublishCommon/platform/KOROmxTextStream.h>
#include <LUMPublishCommon/platform/KOROmxUTF8String.h>
#include <LUMPublishCommon/platform/KORSysMultiBuffer.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>
#include <LUMPublishCommon/platform/KORUuid.h>
#include <LUMPublishCommon/platform/QRTSysTSGetArg.h>

#include <set>
#include <string>

#include "host/web/KORHostSessionArgs.h"

namespace {

// The root becomes an empty map before the parse, so a test can tell whether a failing text left
// anything behind. It is returned on failure too; pass a result pointer to learn which case it
// was.
KOROmxAny Parse(const std::string& text, HRESULT* result = nullptr) {
  KOROmxAny root;
  root.MakeEmptyMap();
  KOROmxJson json;
  const HRESULT r = json.parse(KOROmxUTF8String(text), root);
  if (result) *result = r;
  return root;
}

// A missing key is reported with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The test then goes on with whatever the lookup left in the result.
KOROmxAny Member(const KOROmxAny& map, const char* key) {
  KOROmxAny out;
  EXPECT_GE(map.MapGetValue(KOROmxKeyString(key), out), 0) << key;
  return out;
}

TEST(Json, TextsThatDoNotParseLeaveTheEmptyMap) {
  // The last two texts carry explicit lengths (12 + 1 + 7 = 20 and 7 + 1 = 8) to keep the NUL byte
  // inside the string. Without them the text would end at the NUL and be valid JSON. The 600
  // nested brackets are balanced, so that text must fail for its depth.
  for (const std::string& bad : {std::string("garbage"), std::string("{\"result\":"), std::string(""),
                                 std::string("{\"a\":1}}"), std::string("{\"s\":\"\\ud800\"}"),
                                 std::string("{\"s\":\"\xff\"}"), std::string(100000, '['),
                                 std::string("{\"a\":[") + std::string(600, '[') + std::string(600, ']') + "]}",
                                 std::string("{\"result\":1}\0garbage", 20), std::string("{\"a\":1}\0", 8)}) {
    // Starts as success, so a negative value can only come from the parser.
    HRESULT result = S_OK;
    const KOROmxAny root = Parse(bad, &result);
    EXPECT_LT(result, 0) << bad.substr(0, 40);
    EXPECT_EQ(root.GetKind(), KOROmxAny::KindMap);
    KOROmxAny out;
    // These are the keys the broken texts name before they go wrong. In {"a":1}} the member is
    // complete before the surplus brace, yet it must not show up in the root.
    EXPECT_LT(root.MapGetValue(KOROmxKeyString("result"), out), 0);
    EXPECT_LT(root.MapGetValue(KOROmxKeyString("a"), out), 0);
  }
}

TEST(Json, ReadsMembersArraysAndScalars) {
  HRESULT result = E_FAIL;
  const KOROmxAny root = Parse(
      R"({"result":{"picture":["jpg","png"],"maxsize":{"picture":1048576,"video":"2048"}},
          "i":-7,"r":3.9,"big":1e20,"u":4294967296,"t":true,"f":false,"n":null,"s":"h\u00e9llo"})",
      &result);
  ASSERT_EQ(result, S_OK);
  const KOROmxAny pictures = Member(Member(root, "result"), "picture");
  EXPECT_EQ(pictures.GetKind(), KOROmxAny::KindArray);
  ASSERT_EQ(pictures.Size(), 2);
  // Get counts from 1. With two elements, 0 and 3 are both out of range and answer an empty value.
  EXPECT_EQ(pictures.Get(1).GetString(), KORUnicodeString("jpg"));
  EXPECT_EQ(pictures.Get(2).GetString(), KORUnicodeString("png"));
  EXPECT_EQ(pictures.Get(0).GetKind(), KOROmxAny::KindEmpty);
  EXPECT_EQ(pictures.Get(3).GetKind(), KOROmxAny::KindEmpty);

  const KOROmxAny maxsize = Member(Member(root, "result"), "maxsize");
  EXPECT_EQ(Member(maxsize, "picture").GetKind(), KOROmxAny::KindInteger);
  EXPECT_EQ(Member(maxsize, "picture").GetInteger(), 1048576);
  EXPECT_EQ(Member(maxsize, "video").GetKind(), KOROmxAny::KindString);
  // A number written as text is not converted: "2048" stays a string and reads as integer 0, so
  // callers must check the kind first.
  EXPECT_EQ(Member(maxsize, "video").GetInteger(), 0);
  KOROmxAny none;
  EXPECT_LT(maxsize.MapGetValue(KOROmxKeyString("sound"), none), 0);
  EXPECT_LT(pictures.MapGetValue(KOROmxKeyString("picture"), none), 0);  // not a map

  EXPECT_EQ(Member(root, "i").GetInteger(), -7);
  EXPECT_EQ(Member(root, "r").GetKind(), KOROmxAny::KindReal);
  // Reals are cut toward zero, 3.9 to 3. Values beyond int, such as 1e20 and 4294967296, stop at
  // INT_MAX instead of wrapping.
  EXPECT_EQ(Member(root, "r").GetInteger(), 3);
  EXPECT_EQ(Member(root, "big").GetInteger(), INT_MAX);
  EXPECT_EQ(Member(root, "u").GetInteger(), INT_MAX);
  EXPECT_EQ(Member(root, "t").GetBoolean(), 1);
  EXPECT_EQ(Member(root, "f").GetBoolean(), 0);
  // There is no truth value for numbers: -7 is not a boolean and reads as 0.
  EXPECT_EQ(Member(root, "i").GetBoolean(), 0);
  EXPECT_EQ(Member(root, "n").GetKind(), KOROmxAny::KindNull);
  // Length counts characters, not bytes: the accented letter takes two bytes in UTF-8 but counts
  // once.
  EXPECT_EQ(Member(root, "s").GetString().GetLengthInChar(), 5);
  EXPECT_EQ(Member(root, "s").GetString(), KORUnicodeString("h\xc3\xa9llo"));
  EXPECT_EQ(Member(root, "i").GetString(), KORUnicodeString(""));
  EXPECT_EQ(KOROmxAny().Size(), 0);
  EXPECT_EQ(KOROmxAny().GetKind(), KOROmxAny::KindEmpty);
}

TEST(TextHelpers, StreamUtf8StringAndArray) {
  KOROmxTextStream stream;
  // The null pointer at the end must add nothing. The 11 bytes below are 6 for the first word with
  // its two accented letters, 3 for " vu" and 2 for the line end.
  stream << KORUnicodeString("d\xc3\xa9j\xc3\xa0") << " vu\r\n" << static_cast<const char*>(nullptr);
  KOROmxUTF8String out;
  stream.GetOutputUTF8(out);
  EXPECT_EQ(out.bytes(), "d\xc3\xa9j\xc3\xa0 vu\r\n");
  EXPECT_EQ(out.length(), 11u);
  EXPECT_EQ(std::string(KOROmxUTF8String(KORUnicodeString("\xe2\x82\xac")).asChar()), "\xe2\x82\xac");

  KOROmxBaseArray a, b;
  a.Append(KORUnicodeString("X_QOLO: t\r\n"));
  a.Append(KORUnicodeString("Accept: application/json\r\n"));
  b.Copy(a);
  // Emptying the source after the copy shows that b holds its own elements.
  a.Die();
  EXPECT_EQ(a.Size(), 0);
  ASSERT_EQ(b.Size(), 2);
  EXPECT_EQ(b.Get(2), KORUnicodeString("Accept: application/json\r\n"));

  KORSysMultiBuffer buffer(std::string("ab\0cd", 5));
  char copy[5] = {};
  EXPECT_EQ(buffer.GetTotalSize(), 5u);
  EXPECT_EQ(buffer.CopyTo(0, copy, 5), S_OK);
  EXPECT_EQ(std::string(copy, 5), std::string("ab\0cd", 5));
  // 3 + 3 passes the total of 5. An offset of 6 is refused even when no bytes are asked for.
  EXPECT_EQ(buffer.CopyTo(3, copy, 3), E_INVALIDARG);
  EXPECT_EQ(buffer.CopyTo(6, copy, 0), E_INVALIDARG);
}

TEST(Uuid, NullParseFormatAndGenerate) {
  EXPECT_TRUE(KORUuid(nullptr).IsNull());
  EXPECT_TRUE(KORUuid().IsNull());
  const KORUuid parsed("7AD7898B-B6D3-4A41-9FCE-E7F6F25BF93D");
  EXPECT_FALSE(parsed.IsNull());
  EXPECT_EQ(parsed.ToString(), "7ad7898b-b6d3-4a41-9fce-e7f6f25bf93d");
  EXPECT_EQ(KORUuid("{7ad7898b-b6d3-4a41-9fce-e7f6f25bf93d}"), parsed);
  // In order: empty, one digit short, one character too many, a hyphen one place late, a letter
  // that is no hex digit, and a brace left open. Bad text gives the null id, not an error.
  for (const char* bad : {"", "7AD7898B-B6D3-4A41-9FCE-E7F6F25BF93", "7AD7898B-B6D3-4A41-9FCE-E7F6F25BF93DX",
                          "7AD7898BB-6D3-4A41-9FCE-E7F6F25BF93D", "7AD7898B-B6D3-4A41-9FCE-E7F6F25BF9G3", "{7AD7898B-B6D3-4A41-9FCE-E7F6F25BF93D"})
    EXPECT_TRUE(KORUuid(bad).IsNull()) << bad;

  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const KORUuid id = KORUuid::Generate();
    EXPECT_FALSE(id.IsNull());
    // Index 14 follows 8 digits, a hyphen, 4 digits and a hyphen; it is the version digit, and 4
    // marks a random UUID.
    EXPECT_EQ(id.ToString()[14], '4');
    EXPECT_EQ(KORUuid(id.ToString().c_str()), id);
    seen.insert(id.ToString());
  }
  EXPECT_EQ(seen.size(), 100u);

  KORUuid id = KORUuid::Generate();
  const KORUuid copy = id;
  EXPECT_TRUE(id == copy);
  EXPECT_TRUE(id != parsed);
  id = static_cast<const char*>(nullptr);
  EXPECT_TRUE(id.IsNull());
  EXPECT_TRUE(id != copy);
}

TEST(SessionArgs, AnswersWhatTheHostSet) {
  KORHostSessionArgs::Clear();
  int index = 0, flags = 0;
  KORUnicodeString value("unchanged");
  // A failed lookup must leave the caller's value as it was.
  EXPECT_LT(QRTSysTSGetArg("Cas", index, flags, value), 0);
  EXPECT_EQ(value, KORUnicodeString("unchanged"));
  KORHostSessionArgs::Set("Cas", "TGT-7-value");
  EXPECT_GE(QRTSysTSGetArg("Cas", index, flags, value), 0);
  EXPECT_EQ(value, KORUnicodeString("TGT-7-value"));
  // Names are matched with their case.
  EXPECT_LT(QRTSysTSGetArg("cas", index, flags, value), 0);
  EXPECT_LT(QRTSysTSGetArg(nullptr, index, flags, value), 0);
  KORHostSessionArgs::Clear();
  EXPECT_LT(QRTSysTSGetArg("Cas", index, flags, value), 0);
}

}  // namespace
