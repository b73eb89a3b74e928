// Media edit: the form body, its header lines, the flags, and the status rule.
#include <gtest/gtest.h>

#include "tests/webclient/UploadFixture.h"

namespace {

// Drives EditMediaSync against a local devserver and checks the request it sends, the HRESULT it
// returns and the two texts it leaves behind, GetServerMessage and GetLastFailure. An edit needs
// an existing media item, so most tests first upload one through UploadedId and then call Edit
// with its id. The devserver is the shared state: it records requests, holds the media list and
// applies faults set per path. Both helpers clear the recording, so what a test reads after Edit
// belongs to that one call.
class EditTest : public UploadTest {
 protected:
  // A media item to edit, uploaded for real.
  std::string UploadedId() {
    Outputs out;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // method returns a string. After a failed upload the test is marked failed but still runs on
    // with whatever id came back.
    EXPECT_EQ(Upload(dir().write("e.kvmd", "e"), "", "", "", out), S_OK) << Trace();
    server().clearRequests();
    return out.id.Utf8();
  }
  // Hands back the raw HRESULT, so a test can expect a failure as well as a success. The community
  // is fixed to kCommunity; a test that needs another one calls EditMediaSync itself.
  HRESULT Edit(const std::string& id, const char* type, const char* title, const char* description,
               unsigned char flag1 = 0, unsigned char flag2 = 0) {
    server().clearRequests();
    return client().EditMediaSync(kCommunity.c_str(), id.c_str(), type, title, description, flag1, flag2);
  }
};

}  // namespace

TEST_F(EditTest, BodyIsFormEncodedAndTheServerReadsBackEveryValue) {
  const std::string id = UploadedId();
  struct Case {
    const char* label;
    const char* type;
    const char* title;
    const char* description;
    const char* encodedTitle;
    const char* encodedDescription;
  };
  // In the first row the space becomes '+', so the literal '+' in "x+y%z" has to go out as %2B or
  // it would be read back as a space. Non-ASCII letters are escaped byte by byte in UTF-8:
  // "\xc3\xbc" gives %C3%BC. Of "*-._~" only the tilde is escaped.
  const Case cases[] = {
      {"spaces, ampersand, equals sign", "3d_model", "a b&c=d", "x+y%z", "a+b%26c%3Dd", "x%2By%25z"},
      {"non-ASCII letters", "document", "Gr\xc3\xbc\xc3\x9f" "e \xe6\xa8\xa1", "*-._~", "Gr%C3%BC%C3%9Fe+%E6%A8%A1",
       "*-._%7E"},
      {"empty values", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(Edit(id, c.type, c.title, c.description), S_OK) << Trace();
    const auto requests = server().requests();
    ASSERT_EQ(requests.size(), 1u) << Trace();
    // Fixes the field order and the closing CRLF. An empty value still sends its name, as in
    // "&title=&description=".
    const std::string expected = "community_id=" + kCommunity + "&published=1&id_media=" + id +
                                 "&media_type=" + c.type + "&title=" + c.encodedTitle +
                                 "&description=" + c.encodedDescription + "\r\n";
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, kEditMedia);
    EXPECT_EQ(requests[0].body, expected);
    // The announced length counts the closing CRLF too.
    EXPECT_EQ(HeaderLinesOf(requests[0], {"Content-Length"}),
              std::vector<std::string>{"Content-Length: " + std::to_string(expected.size())});
    // The decoded side of the same check: the values must equal the unencoded input. The
    // description is the last field, so this also shows that the closing CRLF does not end up in
    // it. The list stays at one item through all rows because each edit changes the same media.
    const auto media = server().media();
    ASSERT_EQ(media.size(), 1u);
    EXPECT_EQ(media[0].title, c.title);
    EXPECT_EQ(media[0].description, c.description);
    EXPECT_TRUE(media[0].published);
  }
}

TEST_F(EditTest, SendsTheFourHeaderLinesInOrderAndTheFlagsChangeNothing) {
  const std::string id = UploadedId();
  std::vector<std::pair<std::string, std::string>> sent;
  // Two values times three gives six requests, with 255 standing for a byte that is neither 0 nor
  // 1. The whole raw head is kept with the body, so a flag that leaked into a header or the target
  // would show as well.
  for (unsigned char flag1 : {0, 1})
    for (unsigned char flag2 : {0, 1, 255}) {
      ASSERT_EQ(Edit(id, "3d_model", "t", "d", flag1, flag2), S_OK);
      const auto requests = server().requests();
      ASSERT_EQ(requests.size(), 1u);
      sent.emplace_back(requests[0].rawHead, requests[0].body);
    }
  for (const auto& request : sent) EXPECT_EQ(request, sent.front()) << "the flags must not change the request";

  ASSERT_EQ(Edit(id, "3d_model", "t", "d"), S_OK);
  // The token is compared with the one the server holds for kUser, so a stale or empty token fails
  // here.
  EXPECT_EQ(HeaderLinesOf(server().requests()[0], {"X_QOLO", "Cache-control", "Accept", "Content-Type"}),
            (std::vector<std::string>{"X_QOLO: " + server().tokenOfUser(kUser), "Cache-control: no-cache",
                                      "Accept: application/json;charset=UTF-8",
                                      "Content-Type: application/x-www-form-urlencoded; charset=UTF-8"}));
}

// The server refuses with status 200 too: a "200" is a success unless its body is the refusal.
TEST_F(EditTest, TheStatusAndTheRefusalFormDecide) {
  // Keeps the "never answers" row from waiting out the default timeouts.
  UseShortTimeouts();
  const std::string id = UploadedId();
  struct Case {
    const char* label;
    devserver::Fault fault;
    HRESULT expected;
    const char* serverMessage;
    const char* failure;  // part of the sentence GetLastFailure gives, empty after a success
  };
  // Starts from a default Fault and applies one change, so each row names only what differs from a
  // normal answer.
  auto fault = [](auto set) {
    devserver::Fault f;
    set(f);
    return f;
  };
  // The status is judged first and must be exactly 200; even 201 fails. With a 200, an unreadable
  // or empty body still counts as success, and so does an "errorcode" that stands beside a
  // "result". A refusal without a message leaves GetServerMessage empty, and the failure sentence
  // then gives the code, as in "(error code 7, no message)".
  const Case cases[] = {
      {"status 500", fault([](auto& f) { f.status = 500; }), E_FAIL, "", "answered HTTP 500, not 200"},
      {"status 201", fault([](auto& f) { f.status = 201; }), E_FAIL, "", "answered HTTP 201, not 200"},
      {"connection dropped", fault([](auto& f) { f.dropConnection = true; }), E_FAIL, "", "no answer from"},
      {"never answers", fault([](auto& f) { f.neverAnswer = true; }), E_FAIL, "", "no answer from"},
      {"200 with garbage", fault([](auto& f) { f.garbageBody = true; }), S_OK, "", ""},
      {"200 with an empty body", fault([](auto& f) { f.emptyBody = true; }), S_OK, "", ""},
      {"200 with a result and an errorcode", fault([](auto& f) { f.answerBody = R"({"result":{},"errorcode":"1"})"; }),
       S_OK, "", ""},
      {"200 with the refusal", fault([](auto& f) { f.errorCode = "1"; f.errorMsg = "locked \xc3\xa9"; }), E_FAIL,
       "locked \xc3\xa9", "refused the edit of media"},
      {"200 with the refusal without a message", fault([](auto& f) { f.errorCode = "7"; }), E_FAIL, "",
       "(error code 7, no message)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    server().setFault(kEditMedia, c.fault);
    EXPECT_EQ(Edit(id, "", "t", "d"), c.expected);
    EXPECT_EQ(client().GetServerMessage().Utf8(), c.serverMessage);
    // Searching for an empty string succeeds in any text, so a row without a failure needs the
    // exact comparison in the else branch.
    if (*c.failure)
      EXPECT_NE(client().GetLastFailure().Utf8().find(c.failure), std::string::npos)
          << client().GetLastFailure().Utf8();
    else
      EXPECT_EQ(client().GetLastFailure().Utf8(), "");
    server().clearFaults();
  }
}

// The devserver answers an unknown community with status 200 and its refusal, and changes nothing.
TEST_F(EditTest, TheServersRefusalIsAFailureWithItsMessage) {
  const std::string id = UploadedId();
  EXPECT_EQ(client().EditMediaSync("9999", id.c_str(), "3d_model", "new title", "", 0, 0), E_FAIL);
  EXPECT_EQ(client().GetServerMessage().Utf8(), "Unknown community");
  EXPECT_EQ(client().GetLastFailure().Utf8(),
            "the community server refused the edit of media " + id + ": Unknown community");
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  // Title and published flag are still as the upload left them, so the refused edit was not
  // applied in part.
  EXPECT_EQ(media[0].title, "");
  EXPECT_FALSE(media[0].published);

  // The next call starts afresh: a success leaves no failure, and keeps the server's words.
  ASSERT_EQ(Edit(id, "3d_model", "new title", ""), S_OK);
  EXPECT_EQ(client().GetLastFailure().Utf8(), "");
  EXPECT_EQ(client().GetServerMessage().Utf8(), "Media updated");
}

// An empty community or media id is an invalid argument. A client without a session, made after
// the cookies are gone, gets E_FAIL instead. The request count at the end covers all three calls,
// so none of them may reach the server.
TEST_F(EditTest, PreconditionsAnswerBeforeAnyRequest) {
  EXPECT_EQ(client().EditMediaSync("", "5", "", "", "", 0, 0), E_INVALIDARG);
  EXPECT_EQ(client().EditMediaSync(kCommunity.c_str(), "", "", "", "", 0, 0), E_INVALIDARG);
  ClearCookies();
  KORLUMQoLoServices fresh(KORUnicodeString(community().c_str()), nullptr);
  EXPECT_EQ(fresh.EditMediaSync(kCommunity.c_str(), "5", "", "", "", 0, 0), E_FAIL);
  EXPECT_EQ(server().requests().size(), 0u) << Trace();
}
