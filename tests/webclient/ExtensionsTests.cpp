// Supported extensions: the synchronous fetch and its cache, bad answers, and the completion
// notice with its callback.
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORAsyncTaskContext.h>

#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServicesCBAdaptor.h"
#include "tests/support/TempDir.h"
#include "tests/webclient/WebClientFixture.h"

namespace {

constexpr const char* kExtensions = "/api/media/getsupportedfileextensionspertype";

// Keeps what the client reports, so a test can compare it after the call. The counter tells an
// empty list that was delivered from no call at all, since both leave the list empty. It is
// reference counted: create it with new and let go of it with Release.
class ListReceiver : public KORLUMQoLoServicesCBAdaptor {
 public:
  void onGetListOfSupportedExtensionCB(KORListValKORUnicodeString& extensions) override {
    ++calls;
    last.clear();
    for (const KORUnicodeString& e : extensions) last.push_back(e.Utf8());
  }
  int calls = 0;
  std::vector<std::string> last;
};

// A notice as the asynchronous services deliver it for a finished GET.
KORAsyncTaskContext Notice(unsigned char flag, const KORUuid& task, int status, const char* body) {
  // Status 0 stands for a finished transfer and gets a 200 status line; other values get an empty
  // one. A null body leaves the context without a body, which differs from an empty text.
  KORAsyncTaskContext context;
  context._Flag = flag;
  context._TaskId = task;
  context._Status = status;
  context._StatusLine = std::make_shared<const std::string>(status == 0 ? "HTTP/1.1 200 OK" : "");
  if (body) context._Body = std::make_shared<const std::string>(body);
  return context;
}

// "pdf" under two types, "png" with a text limit, "dwg" under a type without a limit, a number
// where an extension should be.
constexpr const char* kAnswer = R"({"result":{
  "picture":["png","pdf"], "video":[], "sound":["wav"], "3d_model":["kvmd",3],
  "document":["pdf","docx"], "drawing":["dwg"],
  "maxsize":{"picture":"2048","video":10,"sound":11,"3d_model":12,"document":13}}})";

}  // namespace

// The first lookup finds an empty cache and fetches the list; the later ones are answered from
// what that fetch stored.
TEST_F(WebClientTest, SynchronousFetchSendsItsHeaderLinesAndFillsTheCacheOnce) {
  LogOnThroughPanel();
  KORLUMQoLoServices client(KORUnicodeString(community().c_str()), nullptr);
  ASSERT_EQ(client.Login(0), S_OK);
  // Drops the requests made by the logon, so the single request expected below is the fetch.
  server().clearRequests();

  KORUnicodeString type;
  int limit = 0;
  ASSERT_EQ(client.GetInfoFromExtension("kvmd", type, limit), S_OK) << Trace();
  EXPECT_EQ(type, KORUnicodeString("3d_model"));
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u) << Trace();
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, kExtensions);
  // Picks out three headers in the order they were sent. Headers added by the HTTP layer are
  // ignored, but a swap among these three fails the comparison.
  std::vector<std::pair<std::string, std::string>> ours;
  for (const auto& [name, value] : requests[0].headers)
    if (name == "X_QOLO" || name == "Cache-control" || name == "Accept") ours.emplace_back(name, value);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"X_QOLO", server().tokenOfUser(kUser)}, {"Cache-control", "no-cache"}, {"Accept", "application/json"}};
  EXPECT_TRUE(ours == expected) << "header lines missing, changed or out of order";

  // From the cache: exact texts only, no request.
  for (const char* other : {".kvmd", "KVMD", "kvm", "unknown"}) {
    // S_FALSE means the list is known and the extension is not in it. A leading dot, other case or
    // a mere prefix does not match, and the output keeps its old value.
    KORUnicodeString untouched("keep");
    EXPECT_EQ(client.GetInfoFromExtension(other, untouched, limit), S_FALSE) << other;
    EXPECT_EQ(untouched, KORUnicodeString("keep"));
  }
  EXPECT_EQ(client.GetInfoFromExtension("kvmd", type, limit), S_OK);
  // Counts the misses too: an unknown extension must not cause another fetch.
  EXPECT_EQ(Count(kExtensions), 1u) << Trace();
}

// Failures differ in kind, from transport through HTTP status to JSON of the wrong shape, but the
// caller sees the same E_FAIL and unchanged outputs.
TEST_F(WebClientTest, BadExtensionAnswersFailAndLeaveTheCacheEmptyForTheNextTry) {
  UseShortTimeouts();
  LogOnThroughPanel();
  struct Case {
    const char* label;
    devserver::Fault fault;
  };
  auto fault = [](auto set) {
    devserver::Fault f;  // until cleared: retries and redirects meet it again
    set(f);
    return f;
  };
  const Case cases[] = {
      {"status 500", fault([](auto& f) { f.status = 500; })},
      {"garbage body", fault([](auto& f) { f.garbageBody = true; })},
      {"truncated JSON", fault([](auto& f) { f.truncatedJson = true; })},
      {"error answer", fault([](auto& f) { f.errorCode = "E1"; f.errorMsg = "no"; })},
      {"redirect loop", fault([](auto& f) { f.redirectLoop = true; })},
      {"dropped connection", fault([](auto& f) { f.dropConnection = true; })},
      {"never answers", fault([](auto& f) { f.neverAnswer = true; })},
      {"result null", fault([](auto& f) { f.answerBody = R"({"result":null})"; })},
      {"result a number", fault([](auto& f) { f.answerBody = R"({"result":42})"; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new client per case starts with an empty cache; a reused one would answer from the list
    // that the previous case fetched at its end. It logs in before the fault is set.
    KORLUMQoLoServices client(KORUnicodeString(community().c_str()), nullptr);
    ASSERT_EQ(client.Login(0), S_OK);
    server().setFault(kExtensions, c.fault);
    KORUnicodeString type("keep");
    int limit = 7;
    EXPECT_EQ(client.GetInfoFromExtension("kvmd", type, limit), E_FAIL);
    EXPECT_EQ(type, KORUnicodeString("keep"));
    EXPECT_EQ(limit, 7);
    server().clearFaults();
    // The same client asks again once the fault is gone. S_OK shows that the failure was not
    // remembered as an empty list.
    EXPECT_EQ(client.GetInfoFromExtension("kvmd", type, limit), S_OK) << "the cache stayed empty";
  }
}

TEST_F(WebClientTest, CompletionFillsTheCacheAndTellsTheReceiverEveryExtensionInOrder) {
  UnsetEnv("TQOLOER_URL");  // no address: an empty cache answers E_INVALIDARG, without a request
  auto* receiver = new ListReceiver;
  {
    // The empty address makes the state of the cache visible: a lookup answers E_INVALIDARG while
    // the cache is empty and S_FALSE or S_OK once it is filled.
    KORLUMQoLoServices client(KORUnicodeString(""), receiver);
    KORUnicodeString type;
    int limit = 0;

    // Notices that are not this client's change nothing and call nobody.
    const KORUuid other = KORUuid::Generate();
    // The first notice has the wrong flag, the second a foreign task id. This client has started
    // no task, so the null id together with flag 1 is what it accepts as its own further down.
    for (KORAsyncTaskContext notice : {Notice(0, KORUuid(), 0, kAnswer), Notice(1, other, 0, kAnswer)}) {
      EXPECT_EQ(client.OnTaskCompleted(notice), S_OK);
      EXPECT_EQ(receiver->calls, 0);
      EXPECT_EQ(client.GetInfoFromExtension("png", type, limit), E_INVALIDARG);
    }

    // An answer without a "result" object, or no answer: the receiver hears an empty list, the cache stays empty.
    for (KORAsyncTaskContext notice : {Notice(1, KORUuid(), 0, R"({"results":{}})"), Notice(1, KORUuid(), 7, nullptr),
                                       Notice(1, KORUuid(), 0, "not json"), Notice(1, KORUuid(), 0, R"({"result":null})"),
                                       Notice(1, KORUuid(), 0, R"({"result":5})")}) {
      // Counting from the previous value shows that each bad answer leads to exactly one call.
      const int before = receiver->calls;
      EXPECT_EQ(client.OnTaskCompleted(notice), S_OK);
      EXPECT_EQ(receiver->calls, before + 1);
      EXPECT_TRUE(receiver->last.empty());
      EXPECT_EQ(client.GetInfoFromExtension("png", type, limit), E_INVALIDARG);
    }

    KORAsyncTaskContext answer = Notice(1, KORUuid(), 0, kAnswer);
    EXPECT_EQ(client.OnTaskCompleted(answer), S_OK);
    // Types come in the order of the answer. The empty video list adds nothing, the number 3 is
    // skipped, and "pdf" appears twice because two types name it.
    const std::vector<std::string> all = {"png", "pdf", "wav", "kvmd", "pdf", "docx", "dwg"};
    EXPECT_EQ(receiver->last, all);

    struct Expect {
      const char* extension;
      HRESULT hr;
      const char* type;
      int limit;
    };
    // "pdf" resolves to the first type that lists it, with the limit 2048 read from a text. "dwg"
    // has no entry under maxsize and gets -1. "3" was a number in the answer, so it is unknown,
    // and misses leave "keep" and 5 untouched.
    for (const Expect& e : {Expect{"pdf", S_OK, "picture", 2048}, Expect{"png", S_OK, "picture", 2048},
                            Expect{"kvmd", S_OK, "3d_model", 12}, Expect{"dwg", S_OK, "drawing", -1},
                            Expect{"3", S_FALSE, "keep", 5}, Expect{"", S_FALSE, "keep", 5}}) {
      SCOPED_TRACE(e.extension);
      KORUnicodeString found("keep");
      int max = 5;
      EXPECT_EQ(client.GetInfoFromExtension(e.extension, found, max), e.hr);
      EXPECT_EQ(found, KORUnicodeString(e.type));
      EXPECT_EQ(max, e.limit);
    }
  }
  // The client is gone by the end of the inner block, so the test holds the last reference. A
  // count above 0 would mean that the client kept one.
  EXPECT_EQ(receiver->Release(), 0u) << "the client released its reference exactly once";
}

namespace {

// A server whose configuration lists "pdf" under two types and gives a limit as a text.
class TwoTypesForOneExtension : public WebClientTest {
 protected:
  void Configure(devserver::Options& options) override {
    options.configFile = _Dir.write("config.json", R"({"mediaTypes":[
      {"type":"picture","extensions":["png","pdf"],"maxsize":"2048"},
      {"type":"document","extensions":["pdf"],"maxsize":4096},
      {"type":"drawing","extensions":["dwg"]}],
      "communities":[{"id":"1001","name":"Design Review"}]})");
  }
  TempDir _Dir;
};

}  // namespace

// The same question gets two answers. The lookup that fetches goes through the whole answer and
// keeps the last match, document with 4096; the next one reads the cache and stops at the first,
// picture with 2048.
TEST_F(TwoTypesForOneExtension, FetchTakesTheLastMatchingTypeAndTheCacheTheFirst) {
  LogOnThroughPanel();
  KORLUMQoLoServices client(KORUnicodeString(community().c_str()), nullptr);
  KORUnicodeString type;
  int limit = 0;
  ASSERT_EQ(client.GetInfoFromExtension("pdf", type, limit), S_OK) << Trace();
  EXPECT_EQ(type, KORUnicodeString("document"));
  EXPECT_EQ(limit, 4096);
  ASSERT_EQ(client.GetInfoFromExtension("pdf", type, limit), S_OK);
  EXPECT_EQ(type, KORUnicodeString("picture"));
  EXPECT_EQ(limit, 2048) << "a limit written as a text";
  ASSERT_EQ(client.GetInfoFromExtension("dwg", type, limit), S_OK);
  EXPECT_EQ(limit, -1) << "a type without a limit";
  // One request for three lookups proves that the second and third came from the cache.
  EXPECT_EQ(Count(kExtensions), 1u);
}
