// The page's notifications: their decoding, the completion script built from server values, and
// notifications that no page of ours would send.
#include <gtest/gtest.h>

#include <random>

#include "LUMPublishCommon/share/KORLUMDocumentFileName.h"
#include "LUMPublishCommon/share/KORLUMPageNotification.h"
#include "LUMPublishCommon/share/KORLUMPlatformInstance.h"
#include "LUMPublishCommon/share/KORLUMUploadDoneScript.h"
#include "host/frame/KORFrmTestControls.h"
#include "tests/support/ShareFixture.h"
#include "tests/support/EventLoopPump.h"

namespace {

using Strings = std::vector<std::string>;

// The decoder rewrites its argument in place, so the text is built, decoded and read back as UTF-8
// for comparison with the plain literals of the table.
std::string Decoded(const std::string& payload) {
  KORUnicodeString text(payload);
  KORLUMPercentDecode(text);
  return text.Utf8();
}

}  // namespace

// Replacement runs one code after another over the whole text, with "%25" first. So "%253A"
// becomes "%3A" and a later step turns that into ":", where a decoder reading once from left to
// right would stop at "%3A". In "%25253A" the first step gives "%253A" and isn't repeated, so that
// is the result.
TEST(PageNotification, PercentDecodingTable) {
  const struct {
    const char* payload;
    const char* decoded;
  } cases[] = {
      {"%25%3A%2F%5B%5D%2C%20%3C%3E%5E%5C%7B%7D%7C%22", "%:/[], <>^\\{}|\""},
      {"%253A", ":"},      // "%" comes back first, and the result is decoded further
      {"%255D", "]"},
      {"%2522", "\""},
      {"%25253A", "%253A"},  // each step runs once
      {"%3a%2f%7b", "%3a%2f%7b"},  // lower case stays
      {"a+b%2B%41%0A", "a+b%2B%41%0A"},  // other codes and "+" stay
      {"%", "%"},
      {"%2", "%2"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Decoded(c.payload), c.decoded) << c.payload;
}

// Only the first "=" separates, so a payload may hold more of them, as in "x=y". Text without one
// is all name, with an empty payload. The last row's payload stays "%3D" because "=" isn't among
// the decoded codes.
TEST(PageNotification, SplitsAtTheFirstEquals) {
  const struct {
    const char* text;
    const char* name;
    const char* payload;
  } cases[] = {
      {"StartUpload=%7B%22a%22%3A%22x=y%22%7D", "StartUpload", "{\"a\":\"x=y\"}"},
      {"CancelShare=", "CancelShare", ""},
      {"=payload", "", "payload"},
      {"NoEquals%3A", "NoEquals%3A", ""},  // the name is never decoded
      {"Name%3D=%3D", "Name%3D", "%3D"},
  };
  for (const auto& c : cases) {
    const KORLUMPageNotification n = KORLUMSplitPageNotification(KORUnicodeString(c.text));
    EXPECT_EQ(n.Name.Utf8(), c.name) << c.text;
    EXPECT_EQ(n.Payload.Utf8(), c.payload) << c.text;
  }
}

// Each value lands inside a double-quoted JavaScript literal, so whatever could end the literal or
// its line is escaped. "</" becomes "<\/", which JavaScript still reads as "</" but an HTML parser
// doesn't take for a closing script tag.
TEST(UploadDoneScript, ValuesCannotLeaveTheirStringLiterals) {
  EXPECT_EQ(KORLUMUploadDoneScript("10001", "1001", "model").Utf8(), "uploadDone(\"10001\",\"1001\",\"model\");");
  EXPECT_EQ(KORLUMUploadDoneScript("", "", "").Utf8(), "uploadDone(\"\",\"\",\"\");");
  const struct {
    const char* value;
    const char* literal;
  } cases[] = {
      {"a\"b", "a\\\"b"},
      {"a'b", "a\\'b"},
      {"a\\b", "a\\\\b"},
      {"\");alert(1);//", "\\\");alert(1);//"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u2028b\\u2029"},
      {"</script><script>x()</script>", "<\\/script><script>x()<\\/script>"},
      {"\x01\x1F\x7F", "\\u0001\\u001F\\u007F"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // other text stays as it is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KORLUMJavaScriptStringBody(KORUnicodeString(c.value)).Utf8(), c.literal) << c.value;
    // The first argument carries the difficult value through the whole script, which shows that
    // the builder applies the same escaping as the helper checked above.
    EXPECT_EQ(KORLUMUploadDoneScript(c.value, "1001", "model").Utf8(),
              std::string("uploadDone(\"") + c.literal + "\",\"1001\",\"model\");");
  }
}

// A stored name may carry folders, but a copy must stay in its target folder. When the last
// component is empty, "." or "..", as in "sub/..", the result is empty instead of a folder.
TEST(DocumentFileName, OnlyTheLastComponentReachesTheFolder) {
  const struct {
    const char* stored;
    const char* name;
  } cases[] = {
      {"manual.pdf", "manual.pdf"}, {"sub/manual.pdf", "manual.pdf"}, {"../../etc/passwd", "passwd"},
      {"/abs/file.txt", "file.txt"}, {"", ""}, {".", ""}, {"..", ""}, {"sub/..", ""}, {"sub/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(KORLUMDocumentFileName(KORUnicodeString(c.stored)).Utf8(), c.name) << c.stored;
}

// An origin is written in one form, with scheme and host in lower case and the port always present
// (80 or 443 by default), so two origins can be compared as text.
TEST(PlatformInstanceOrigin, OnlyAPlainWebServerAddressHasOne) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"http://127.0.0.2:8080/qolo/", "http://127.0.0.2:8080"},
      {"HTTPS://Community.Example/", "https://community.example:443"},
      {"http://community.example?x", "http://community.example:80"},
      {"http://[::1]:9/", "http://[::1]:9"},
      {"http://a@community.example/", std::nullopt},
      {"http://community.example\\@evil/", std::nullopt},
      {"http://community.example:99999/", std::nullopt},
      {"http://community.example:8a/", std::nullopt},
      {"http://:80/", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)//http://x/", std::nullopt},
      {"community.example", std::nullopt},
  };
  for (const auto& [address, origin] : cases) EXPECT_EQ(KORLUMAddressOrigin(address), origin) << address;
}

using HostileNotifications = ShareTest;

TEST_F(HostileNotifications, NeitherCrashNorLeakNorUpload) {
  Start(Strings{"prd-bicycle"});
  ASSERT_TRUE(CommandAlive());
  // The explicit length 14 keeps the zero byte inside the string: twelve characters up to "=",
  // then the zero and "{". Without a length the text would end at the zero.
  Strings notifications = {
      "StartUpload",                                    // no "=": a name only
      "=",
      "StartUpload=not json",
      "StartUpload=" + PageEncode(R"([1,2,3])"),        // JSON, but no object
      "StartUpload=" + PageEncode(R"({"platform_instance":7,"community_id":null,"content_type":[]})"),
      "StartUpload=" + PageEncode(R"({"platform_instance":"\ud800","community_id":"1001"})"),  // lone surrogate
      "StartUpload={\"platform_instance\":\"\xED\xA0\x80\"}",  // its bytes, not valid UTF-8
      std::string("StartUpload=\0{}", 14),
      "PlatformChange=" + PageEncode(R"({"platform_instance":")" + std::string(8 << 20, 'a') + "\"}"),  // 8 MiB
      "StartUpload=" + std::string(4 << 20, '%'),
      "StartUpload=" + std::string(1 << 20, '{'),       // deep nesting
  };
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(20261223);
  for (int i = 0; i < 200; ++i) {
    std::string bytes(random() % 300, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    // Odd rounds put the bytes into a StartUpload payload; even rounds leave the name itself
    // random.
    notifications.push_back(i % 2 ? "StartUpload=" + bytes : bytes);
  }
  for (const std::string& bytes : notifications) Notify(bytes);

  EXPECT_TRUE(CommandAlive()) << "none of them ends the command";
  EXPECT_EQ(Count("/api/media/addmedia/include_documents/true"), 0u) << Trace();
  const Strings results = KORFrmTestControls::ControllerResults(kPanel);
  // One result per notification is required first, since the "S_OK" count below would also match
  // an empty list.
  EXPECT_EQ(results.size(), notifications.size());
  EXPECT_EQ(std::count(results.begin(), results.end(), "S_OK"), static_cast<long>(results.size()));
  // Every StartUpload without a server and a community was refused to the page.
  for (const auto& e : Journal(KORFrmJournal::Kind::Script)) EXPECT_EQ(e.text, "uploadDone(\"\",\"\",\"\");");
  // A server the host is not configured for is refused as a failed login, whatever the page sent.
  for (const std::string& notice : Notices()) EXPECT_EQ(notice, Notice("ErrorLoginTitle", "ErrorLoginMessage"));
  EXPECT_EQ(server().requests().size(), 0u) << Trace();
  // This comes last because it ends the command, which the checks above need alive.
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}
