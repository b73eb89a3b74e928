// Media upload: the request as the devserver received it, the fields it parsed, and every way
// the exchange can fail.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "host/web/KORHttpUploadGate.h"
#include "tests/support/TempDir.h"
#include "tests/webclient/ExpectedMultipart.h"
#include "tests/webclient/UploadFixture.h"

namespace {

// Binary mode and the stream buffer keep CR LF pairs and zero bytes as they are. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The fixed values are part of the body that is compared byte for byte, so a changed default in
// the client makes the comparison fail.
Fields UploadFields(const std::string& community, const std::string& title, const std::string& description,
                    const std::string& illustration) {
  return {{"community_id", community}, {"category_id", "0"},          {"published", "0"},
          {"id_media_panel", "1"},     {"title", title},              {"description", description},
          {"download_original_file", "1"}, {"is_illustration", illustration}};
}

}  // namespace

TEST_F(UploadTest, SendsTheWholeBodyAndTheFourHeaderLinesInOrder) {
  // The explicit length keeps the zero byte: 5 + 2 + 1 + 3 = 11. Without it the string would end
  // after 7 bytes, and the test would no longer show that the body is sent by length.
  const std::string fileBytes("solid\r\n\0end", 11);
  const std::string path = dir().write("part.kvmd", fileBytes);
  Outputs out;
  ASSERT_EQ(Upload(path, "T 1", "D\r\n2", "media", out), S_OK) << Trace();

  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u) << "with a token held, the upload is the only request\n" << Trace();
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/api/media/addmedia/include_documents/true");
  // The title's space and the description's CR LF are expected unescaped, since field values go
  // into the body as they are.
  EXPECT_EQ(request.body, ExpectedMultipart(kBoundary, "part.kvmd", fileBytes,
                                            UploadFields(kCommunity, "T 1", "D\r\n2", "false")));
  // The lines come back in arrival order, so this one comparison checks the order as well as the
  // values. Header names are matched with their exact case.
  EXPECT_EQ(HeaderLinesOf(request, {"X_QOLO", "Cache-control", "Accept", "Content-Type"}),
            (std::vector<std::string>{"X_QOLO: " + server().tokenOfUser(kUser), "Cache-control: no-cache",
                                      "Accept: application/json;charset=UTF-8",
                                      "Content-Type: multipart/form-data; boundary=" + kBoundary}));

  // What came back, and what the server stored from its own parse of the body.
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  // The client's outputs are compared with the server's own record, so an id or type that the
  // client read from the wrong place would differ.
  EXPECT_EQ(out.id.Utf8(), media[0].id);
  EXPECT_EQ(out.type.Utf8(), media[0].mediaType);
  // Only a change from the preset is required here; the wording of the server's message is left
  // open.
  EXPECT_NE(out.message.Utf8(), "keep");
  EXPECT_EQ(ReadFile(media[0].storedPath), fileBytes);
}

TEST_F(UploadTest, ServerParsesNamesAndBytesOfUnusualFiles) {
  struct Case {
    const char* label;
    std::string fileName;
    std::string bytes;
    std::string parsedName;
  };
  // UTF-8 names travel as raw bytes, while a quote, CR and LF, which would break the quoted file
  // name in the part's header, arrive as %22, %0D and %0A. The second row's bytes look like the
  // beginning of a delimiter (CR LF and two dashes), so they show that the part does not end
  // early. Its length is 4 + 2 + 1 + 2 = 9.
  const Case cases[] = {
      {"non-ASCII name", "Z\xc3\xbcrich \xe6\xa8\xa1\xe5\x9e\x8b.kvmd", "abc", "Z\xc3\xbcrich \xe6\xa8\xa1\xe5\x9e\x8b.kvmd"},
      {"CR LF pairs and zero bytes inside", "crlf.kvmd", std::string("\r\n\r\n--\0\r\n", 9), "crlf.kvmd"},
      {"quote, CR and LF in the name", "a\"b\rc\nd.kvmd", "q", "a%22b%0Dc%0Ad.kvmd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    server().clearRequests();
    // Clearing the requests does not clear the stored media, which grow by one with each row. The
    // count before the upload and back() afterwards pick out this row's item.
    const std::size_t before = server().media().size();
    Outputs out;
    ASSERT_EQ(Upload(dir().write(c.fileName, c.bytes), "", "", "model", out), S_OK) << Trace();
    const auto media = server().media();
    ASSERT_EQ(media.size(), before + 1);
    const auto& item = media.back();
    EXPECT_EQ(item.fileName, c.parsedName);
    EXPECT_EQ(ReadFile(item.storedPath), c.bytes);
    EXPECT_EQ(item.fields.at("is_illustration"), "true");
    EXPECT_EQ(item.fields.at("community_id"), kCommunity);
    // An empty title is still sent as a field: at() would throw if the field were left out.
    EXPECT_EQ(item.fields.at("title"), "");
  }
}

// The comparison is exact and case-sensitive: "Media" with a capital and an empty kind both give
// "true".
TEST_F(UploadTest, IllustrationIsFalseOnlyForTheContentKindMedia) {
  const std::string path = dir().write("k.kvmd", "k");
  for (const auto& [kind, expected] : std::vector<std::pair<const char*, const char*>>{
           {"media", "false"}, {"", "true"}, {"Media", "true"}, {"model", "true"}}) {
    SCOPED_TRACE(kind);
    Outputs out;
    ASSERT_EQ(Upload(path, "", "", kind, out), S_OK);
    EXPECT_EQ(server().media().back().fields.at("is_illustration"), expected);
  }
}

TEST_F(UploadTest, EveryFailureIsAFailureAndLeavesTheOutputsAndTheFileAlone) {
  UseShortTimeouts();
  const std::string fileBytes(200000, 'z');
  const std::string path = dir().write("big.kvmd", fileBytes);
  const auto stamp = std::filesystem::last_write_time(path);
  struct Case {
    const char* label;
    devserver::Fault fault;
    HRESULT expected;
    const char* message;  // the message output afterwards
    const char* failure;  // part of the sentence GetLastFailure gives
  };
  auto fault = [](auto set) {
    devserver::Fault f;
    set(f);
    return f;
  };
  const Case cases[] = {
      {"connection dropped halfway through the body", fault([](auto& f) { f.dropMidBody = true; }), E_FAIL, "keep",
       "no answer from"},
      {"connection dropped", fault([](auto& f) { f.dropConnection = true; }), E_FAIL, "keep", "no answer from"},
      {"status 413", fault([](auto& f) { f.status = 413; }), E_FAIL, "keep", "answered HTTP 413, not 200"},
      {"status 500", fault([](auto& f) { f.status = 500; }), E_FAIL, "keep", "answered HTTP 500, not 200"},
      {"status 201", fault([](auto& f) { f.status = 201; }), E_FAIL, "keep", "answered HTTP 201, not 200"},
      {"empty answer", fault([](auto& f) { f.emptyBody = true; }), E_FAIL, "keep", "answered 200 without a body"},
      {"garbage answer", fault([](auto& f) { f.garbageBody = true; }), E_FAIL, "keep", "held no result"},
      {"truncated JSON", fault([](auto& f) { f.truncatedJson = true; }), E_FAIL, "keep", "held no result"},
      {"never answers", fault([](auto& f) { f.neverAnswer = true; }), E_FAIL, "keep", "no answer from"},
      {"error answer", fault([](auto& f) { f.errorCode = "42"; f.errorMsg = "quota \xc3\xa9"; }), E_FAIL,
       "quota \xc3\xa9",
       "the community server refused the upload: quota \xc3\xa9"},
      {"error answer without message", fault([](auto& f) { f.errorCode = "42"; }), E_FAIL, "keep",
       "refused the upload (error code 42, no message)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    server().setFault(kAddMedia, c.fault);
    Outputs out;
    EXPECT_EQ(Upload(path, "", "", "", out), c.expected);
    EXPECT_EQ(out.id, KORUnicodeString("keep"));
    EXPECT_EQ(out.type, KORUnicodeString("keep"));
    EXPECT_EQ(out.message, KORUnicodeString(c.message));
    EXPECT_NE(client().GetLastFailure().Utf8().find(c.failure), std::string::npos) << client().GetLastFailure().Utf8();
    server().clearFaults();
    EXPECT_EQ(ReadFile(path), fileBytes);
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
  }
}

TEST_F(UploadTest, PreconditionsAnswerBeforeAnyRequest) {
  const std::string good = dir().write("ok.kvmd", "x");
  const std::string empty = dir().write("empty.kvmd", "");
  const std::string missing = (dir().path() / "missing.kvmd").string();
  // Opening a FIFO for reading would wait for a writer for ever.
  const std::string fifo = (dir().path() / "fifo.kvmd").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* label;
    std::string server;
    std::string path;
    std::string community;
    HRESULT expected;
    const char* failure;  // part of the sentence GetLastFailure gives
  };
  const Case cases[] = {
      {"file unreadable", community(), missing, kCommunity, E_INVALIDARG, "missing.kvmd cannot be read"},
      {"directory instead of a file", community(), dir().str(), kCommunity, E_INVALIDARG, "cannot be read"},
      {"FIFO instead of a file", community(), fifo, kCommunity, E_INVALIDARG, "cannot be read"},
      {"device instead of a file", community(), "/dev/zero", kCommunity, E_INVALIDARG, "cannot be read"},
      {"community empty", community(), good, "", E_INVALIDARG, "no community id"},
      {"empty file: no body", community(), empty, kCommunity, E_FAIL, "empty.kvmd is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    KORLUMQoLoServices client(KORUnicodeString(c.server.c_str()), nullptr);
    ASSERT_EQ(client.Login(0), S_OK);
    server().clearRequests();
    KORUnicodeString id("keep"), type("keep"), message("keep");
    EXPECT_EQ(client.AddMediaSync(c.community.c_str(), c.path.c_str(), "", "", "", id, type, message), c.expected);
    EXPECT_EQ(server().requests().size(), 0u) << Trace();
    EXPECT_EQ(id, KORUnicodeString("keep"));
    EXPECT_EQ(message, KORUnicodeString("keep"));
    EXPECT_NE(client.GetLastFailure().Utf8().find(c.failure), std::string::npos) << client.GetLastFailure().Utf8();
  }

  // Without a token and without a CAS session the silent login fails, no panel, no request.
  ClearCookies();
  server().clearRequests();
  KORLUMQoLoServices fresh(KORUnicodeString(community().c_str()), nullptr);
  KORUnicodeString id("keep"), type("keep"), message("keep");
  EXPECT_EQ(fresh.AddMediaSync(kCommunity.c_str(), good.c_str(), "", "", "", id, type, message), E_FAIL);
  EXPECT_EQ(server().requests().size(), 0u) << Trace();
  EXPECT_EQ(fresh.GetLastFailure().Utf8().rfind("not signed in: no CAS session is open for ", 0), 0u)
      << fresh.GetLastFailure().Utf8();
}

namespace {

// All three answers count as success, whatever their shape. A missing member leaves its output at
// the preset, a number becomes its decimal text, and null, an array or an object becomes an empty
// text. The id 12345678901 is larger than 4294967295, so reading it through a 32-bit integer would
// change it.
TEST_F(UploadTest, AnswersOfAnUnusualShapeAreReadAsFarAsTheyGo) {
  const std::string path = dir().write("part.kvmd", "solid");
  struct Case {
    const char* label;
    const char* body;
    const char *id, *type, *message;
  } cases[] = {
      // The item may not exist: the media id stays unset, so the caller reports no upload.
      {"message without mediaUploaded", R"({"result":{"message":"queued for review"}})", "keep", "keep",
       "queued for review"},
      // Numbers are what a server sends for ids in many frameworks; the item exists.
      {"numbers instead of texts", R"({"result":{"mediaUploaded":{"id_media":12345678901,"media_type":3},"message":7}})",
       "12345678901", "3", "7"},
      {"other kinds read as empty", R"({"result":{"mediaUploaded":{"id_media":null,"media_type":[]},"message":{}}})", "",
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    devserver::Fault fault;
    fault.answerBody = c.body;
    server().setFault(kAddMedia, fault);
    Outputs out;
    // Upload clears the recorded requests first, but the fault set above stays in force, so the
    // prepared body is what the client reads.
    EXPECT_EQ(Upload(path, "t", "d", "media", out), S_OK);
    EXPECT_EQ(out.id, KORUnicodeString(c.id));
    EXPECT_EQ(out.type, KORUnicodeString(c.type));
    EXPECT_EQ(out.message, KORUnicodeString(c.message));
    server().clearFaults();
  }
}

}  // namespace

// The file's bytes are read into the body while the bytes before them are sent. A file much larger
// than what is read before the request starts goes out byte for byte all the same.
TEST_F(UploadTest, ALargeFileIsSentByteForByteWhileItIsRead) {
  std::string fileBytes(9u << 20, '\0');
  for (std::size_t i = 0; i < fileBytes.size(); ++i) fileBytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::string path = dir().write("large.kvmd", fileBytes);
  Outputs out;
  ASSERT_EQ(Upload(path, "T", "D", "model", out), S_OK) << Trace();
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u) << Trace();
  EXPECT_TRUE(requests[0].body == ExpectedMultipart(kBoundary, "large.kvmd", fileBytes, UploadFields(kCommunity, "T", "D", "true")));
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(out.id.Utf8(), media[0].id);
  EXPECT_TRUE(ReadFile(media[0].storedPath) == fileBytes);
}

// Sent as it is, a file holding the body's delimiter would make the server end the file part there,
// store the head of the file and answer success; a file that reads short (it changed meanwhile)
// would go out as another file. Found in the first bytes, nothing is sent; found later, while the
// request is already being sent, the transfer ends before the closing delimiter, so the server
// never sees a whole body. Either way: no item, and the answer of a body that cannot be built.
TEST_F(UploadTest, AFileThatHoldsTheDelimiterOrReadsShortLeavesNoItem) {
  const std::string line = "\r\n--" + kBoundary;
  constexpr std::size_t kHalfWay = 5u << 20;  // well past what is read before the request starts
  std::string inner(10u << 20, 'm');
  inner.replace(kHalfWay, line.size(), line);
  struct Case {
    const char* label;
    std::string path;
    std::size_t cutTo;  // the file cut to this size just before the transfer starts (0: not cut)
    bool sendsNothing;
    const char* failure;  // the end of the sentence GetLastFailure gives
  };
  const Case cases[] = {
      {"delimiter in the first bytes", dir().write("capture.txt", "head" + line + "\r\ntail"), 0, true,
       "capture.txt holds the delimiter line of the request body, so the server would store only the part before it"},
      {"delimiter half-way", dir().write("inner.kvmd", inner), 0, false, "inner.kvmd holds the delimiter line"},
      {"file cut half-way while it is sent", dir().write("cut.kvmd", std::string(10u << 20, 'c')), kHalfWay, false,
       "cut.kvmd could not be read whole (did it change while it was sent?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.cutTo)
      KORHttpUploadGate::Set([&c](const std::string&, const KORHttpUploadGate::Body&) {
        std::filesystem::resize_file(c.path, c.cutTo);
        return true;
      });
    Outputs out;
    EXPECT_EQ(Upload(c.path, "T", "D", "media", out), E_FAIL);
    KORHttpUploadGate::Set({});
    EXPECT_TRUE(server().media().empty());
    EXPECT_EQ(out.id, KORUnicodeString("keep"));
    EXPECT_EQ(out.message, KORUnicodeString("keep"));
    EXPECT_NE(client().GetLastFailure().Utf8().find(c.failure), std::string::npos) << client().GetLastFailure().Utf8();
    ASSERT_FALSE(Exchanges().empty());
    const KORHttpExchange& upload = Exchanges().back();
    EXPECT_EQ(upload.error, "the request body could not be written whole; its end was not sent");
    EXPECT_LT(upload.bytesSent, c.sendsNothing ? 1u : kHalfWay);
    for (const auto& request : server().requests())
      EXPECT_EQ(request.body.find("--" + kBoundary + "--"), std::string::npos) << "the closing delimiter went out";
    if (c.sendsNothing) {
      EXPECT_EQ(server().requests().size(), 0u) << Trace();
    }
  }
}
