// The media role: uploads parsed by httplib's multipart reader and stored with their metadata,
// edits, the listing, and everything refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/devserver/DevServerFixture.h"
#include "tests/support/TempDir.h"

namespace devserver_test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Stands bare in the Content-Type header; in the body each delimiter line puts two more dashes
// before it, and the closing one two after it as well.
const std::string kBoundary = "-----------------------------143161009426147";
const std::string kUploadPath = "api/media/addmedia/include_documents/true";

// The body as the module lays it out: the file part first, then the text fields.
std::string moduleBody(const std::string& fileName, const std::string& bytes, const Fields& fields) {
  // The file name goes in unescaped, so tests can send path parts, markup or a line break. The
  // line break after the bytes belongs to the delimiter that follows, not to the file, so the
  // stored size must equal bytes.size().
  std::string body = "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"userFile\"; filename=\"" +
                     fileName + "\"\r\nContent-Type: application/octetstream\r\n\r\n" + bytes + "\r\n";
  for (const auto& [name, value] : fields)
    body += "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  return body + "--" + kBoundary + "--\r\n";
}

// The order matters: a test replaces the title as entry 4. The description holds a line break, to
// show that a field's value may span lines in the multipart body.
Fields moduleFields(const std::string& community) {
  return {{"community_id", community}, {"category_id", "0"}, {"published", "0"}, {"id_media_panel", "1"},
          {"title", "Gear"}, {"description", "Rev B\r\nsecond line"}, {"download_original_file", "1"},
          {"is_illustration", "true"}};
}

// Opened in binary so that bytes come back unchanged. A file that can't be opened reads as an
// empty string, so compare the result with contents that aren't empty.
std::string fileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fixture for the media role: a server on a folder of its own, with alice logged in. upload() and
// edit() return the whole answer, so tests can look at refusals as well as successes.
class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devserver::Options options = testOptions();
    // The data folder is named here rather than left to the server, so that it outlives
    // server.reset() and a second server can be started on it.
    options.dataDir = (dir.path() / "data").string();
    server = std::make_unique<devserver::DevServer>(options);
    browserLogin(browser, *server, kAlice, kAlicePassword);
    token = fetchToken(browser, *server);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on with a missing
    // token.
    ASSERT_FALSE(token.empty());
  }

  HttpAnswer upload(const std::string& fileName, const std::string& bytes, const Fields& fields) {
    // The empty "Expect:" is curl's way of dropping that header; otherwise curl may hold a large
    // body back while it waits for a 100 Continue.
    return browser.postBody(server->communityUrl() + kUploadPath, moduleBody(fileName, bytes, fields),
                            {"X_QOLO: " + token, "Cache-control: no-cache", "Accept: application/json;charset=UTF-8",
                             "Content-Type: multipart/form-data; boundary=" + kBoundary, "Expect:"});
  }

  // The token is a parameter so that a test can send a wrong one through the same request.
  HttpAnswer edit(const std::string& body, const std::string& withToken) {
    return browser.postBody(server->communityUrl() + "api/media/editmedia", body,
                            {"X_QOLO: " + withToken, "Content-Type: application/x-www-form-urlencoded; charset=UTF-8"});
  }

  // Declared first and therefore destroyed last: the server is gone before its folder is deleted.
  TempDir dir;
  std::unique_ptr<devserver::DevServer> server;
  CurlSession browser;
  std::string token;
};

TEST_F(MediaTest, UploadInTheModulesLayoutIsStoredWithItsMetadata) {
  // Bytes that look like multipart syntax (all but the whole delimiter) must not confuse the reader.
  std::string bytes = std::string("\0\r\n--", 5) + kBoundary.substr(0, 20) + "\r\n\r\n\r\n--" +
                      kBoundary.substr(0, kBoundary.size() - 1) + "x\r\n";
  // Since 7919 is odd, any 256 steps in a row give each byte value once, so zeros, line breaks and
  // dashes turn up throughout the file. The largest product, about 554 million, still fits an int.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7919 % 256);
  HttpAnswer a = upload("Product.kvmd", bytes, moduleFields("1001"));
  ASSERT_EQ(a.status, 200) << a.body;
  json answer = json::parse(a.body);
  std::string id = answer["result"]["mediaUploaded"]["id_media"];
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(answer["result"]["mediaUploaded"]["media_type"], "3d_model");
  EXPECT_EQ(answer["result"]["message"], "Media uploaded");

  auto media = server->media();
  ASSERT_EQ(media.size(), 1u);
  const auto& m = media[0];
  EXPECT_EQ(m.id, id);
  EXPECT_EQ(m.communityId, "1001");
  EXPECT_EQ(m.fileName, "Product.kvmd");
  EXPECT_EQ(m.size, bytes.size());
  EXPECT_EQ(m.title, "Gear");
  EXPECT_EQ(m.description, "Rev B\r\nsecond line");
  EXPECT_FALSE(m.published);
  EXPECT_EQ(m.uploader, kAlice);
  // The stored fields are a map, so the list is turned into one; this checks that all the fields
  // are kept, including those that also have a member of their own.
  std::map<std::string, std::string> expected;
  for (const auto& [name, value] : moduleFields("1001")) expected[name] = value;
  EXPECT_EQ(m.fields, expected);
  EXPECT_EQ(fileContents(m.storedPath), bytes);
  EXPECT_TRUE(fs::exists(fs::path(server->dataDir()) / id / "meta.json"));

  json list = json::parse(browser.get(server->communityUrl() + "api/media/list?community_id=1001").body);
  ASSERT_EQ(list["result"]["media"].size(), 1u);
  EXPECT_EQ(list["result"]["media"][0]["id_media"], id);
  EXPECT_TRUE(json::parse(browser.get(server->communityUrl() + "api/media/list?community_id=1002").body)["result"]["media"].empty());
  EXPECT_EQ(browser.get(server->communityUrl() + "media/" + id + "/file").body, bytes);

  // A restarted server on the same folder still has the item, and drops the part of an upload
  // that a killed server left behind.
  server.reset();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next server starts. The first server has to be gone by then: while one runs on the folder,
  // leftovers are kept, as the next test shows.
  std::ofstream(dir.path() / "data" / ".incoming" / "upload-left") << std::string(4096, 'x');
  devserver::Options options = testOptions();
  options.dataDir = (dir.path() / "data").string();
  devserver::DevServer again(options);
  ASSERT_EQ(again.media().size(), 1u);
  EXPECT_EQ(again.media()[0].id, id);
  EXPECT_TRUE(fs::is_empty(dir.path() / "data" / ".incoming"));
}

TEST_F(MediaTest, ASecondServerOnTheSameFolderLeavesTheFirstOnesUploadsAlone) {
  // The first server is receiving an upload; a second one starts on its folder.
  const fs::path incoming = dir.path() / "data" / ".incoming";
  const fs::path busy = incoming / "upload-under-way";
  // The file is written by hand in place of a real upload, which would be over too soon to be
  // caught half way.
  std::ofstream(busy) << std::string(4096, 'x');
  devserver::Options options = testOptions();
  options.dataDir = (dir.path() / "data").string();
  auto second = std::make_unique<devserver::DevServer>(options);
  EXPECT_TRUE(fs::exists(busy)) << "the first server's upload was deleted";
  // Once neither runs, the next one to start clears what they left.
  second.reset();
  // The second server's end must not clear the folder either, as the first is still running.
  EXPECT_TRUE(fs::exists(busy));
  server.reset();
  devserver::DevServer alone(options);
  EXPECT_FALSE(fs::exists(busy));
}

TEST_F(MediaTest, DamagedItemsInTheDataFolderAreLeftAloneAndTheRestIsServed) {
  std::string id = json::parse(upload("drawing.pdf", "%PDF-1.4", moduleFields("1001")).body)["result"]["mediaUploaded"]["id_media"];
  ASSERT_FALSE(id.empty());
  // Stopped before the folder is tampered with, so that the items are read when the next server
  // starts.
  server.reset();
  const fs::path data = dir.path() / "data";
  // Writes a folder with nothing but a meta.json, to pair any folder name with any content.
  auto item = [&](const std::string& folder, const std::string& meta) {
    fs::create_directories(data / folder);
    std::ofstream(data / folder / "meta.json") << meta;
  };
  item("20001", R"({"id_media":"not-a-number"})");
  item("20002", R"({"id_media":"also-not"})");
  item("20003", R"({"id_media":7})");
  item("20004", R"({"id_media":"10001"})");  // another folder's id
  // Folder and id agree here, but the number is too large for 64 bits, so it must neither stop the
  // start nor count towards the next id.
  item("99999999999999999999999", R"({"id_media":"99999999999999999999999"})");

  devserver::Options options = testOptions();
  options.dataDir = data.string();
  server = std::make_unique<devserver::DevServer>(options);
  ASSERT_EQ(server->media().size(), 1u);
  EXPECT_EQ(server->media()[0].id, id);
  EXPECT_TRUE(fs::exists(data / "20001" / "meta.json"));

  // The store goes on: a new upload gets an id past every numbered folder it read.
  CurlSession again;
  browserLogin(again, *server, kAlice, kAlicePassword);
  token = fetchToken(again, *server);
  // Posted by hand because upload() goes through browser, which logged in to the server that was
  // stopped.
  HttpAnswer a = again.postBody(server->communityUrl() + kUploadPath, moduleBody("b.pdf", "%PDF-1.5", moduleFields("1001")),
                                {"X_QOLO: " + token, "Content-Type: multipart/form-data; boundary=" + kBoundary, "Expect:"});
  ASSERT_EQ(a.status, 200) << a.body;
  // One past 20004, the highest numbered folder that fits: folders of damaged items count too, so
  // a new upload can't land in one of them.
  EXPECT_EQ(json::parse(a.body)["result"]["mediaUploaded"]["id_media"], "20005");
  EXPECT_EQ(server->media().size(), 2u);
}

TEST_F(MediaTest, EditChangesTypeTitleDescriptionAndPublishes) {
  std::string id = json::parse(upload("drawing.pdf", "%PDF-1.4", moduleFields("1002")).body)["result"]["mediaUploaded"]["id_media"];
  auto body = [&](const std::string& community, const std::string& media) {
    // In this encoding + is a space, %26 an ampersand and %3D an equals sign, so the title must
    // arrive as "Gear & shaft=1" and not be cut at either sign. The line break at the end of the
    // body must not become part of the description.
    return "community_id=" + community + "&published=1&id_media=" + media +
           "&media_type=document&title=Gear+%26+shaft%3D1&description=%C3%A9t%C3%A9\r\n";
  };
  EXPECT_EQ(edit(body("1002", id), token + "0").status, 401);
  HttpAnswer unknownCommunity = edit(body("999", id), token);
  // An unknown community is answered with HTTP 200 and the error in the body, whereas a wrong
  // token or a missing item shows in the status itself.
  EXPECT_EQ(unknownCommunity.status, 200);
  EXPECT_EQ(json::parse(unknownCommunity.body)["errormsg"], "Unknown community");
  EXPECT_EQ(edit(body("1001", id), token).status, 404) << "the item is in another community";
  EXPECT_EQ(edit(body("1002", "424242"), token).status, 404);
  // None of the refused edits may have taken effect, though each of them asked to publish.
  ASSERT_FALSE(server->media()[0].published);

  HttpAnswer ok = edit(body("1002", id), token);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(json::parse(ok.body), json::parse(R"({"result":{"message":"Media updated"}})"));
  auto m = server->media()[0];
  EXPECT_EQ(m.mediaType, "document");
  EXPECT_EQ(m.title, "Gear & shaft=1");
  EXPECT_EQ(m.description, "\xC3\xA9t\xC3\xA9");
  EXPECT_TRUE(m.published);
}

TEST_F(MediaTest, RefusedUploadsLeaveNothingBehind) {
  struct Case {
    std::string fileName, bytes, community, errorcode;
  };
  // The last column is the errorcode expected in the body. The picture is one byte over 20 MiB (20
  // * 1048576 = 20971520); that limit doesn't hold for models, as a 300 MiB one is accepted
  // further down.
  const std::vector<Case> cases = {
      {"part.kvmd", "x", "999", "404"},
      {"virus.exe", "MZ", "1001", "415"},
      {"noextension", "x", "1001", "415"},
      {"..", "x", "1001", "400"},
      {"dir/", "x", "1001", "400"},
      {"line\nbreak.kvmd", "x", "1001", "400"},
      {"empty.kvmd", "", "1001", "400"},
      {"big.png", std::string(20971521, 'p'), "1001", "413"},
  };
  for (const auto& c : cases) {
    HttpAnswer a = upload(c.fileName, c.bytes, moduleFields(c.community));
    // These refusals come with HTTP 200, so a client has to read errorcode to notice them; a
    // missing or foreign token below gives a real 401.
    EXPECT_EQ(a.status, 200) << c.fileName;
    json answer = json::parse(a.body, nullptr, false);
    EXPECT_EQ(answer.value("errorcode", ""), c.errorcode) << c.fileName << " " << a.body;
    EXPECT_FALSE(answer.value("errormsg", "").empty());
  }
  HttpAnswer noToken = browser.postBody(server->communityUrl() + kUploadPath, moduleBody("a.kvmd", "x", moduleFields("1001")),
                                        {"Content-Type: multipart/form-data; boundary=" + kBoundary});
  EXPECT_EQ(noToken.status, 401);
  EXPECT_EQ(json::parse(noToken.body)["errorcode"], "401");
  CurlSession other;
  browserLogin(other, *server, "bob", "bobs-own-secret");
  HttpAnswer foreignToken = other.postBody(server->communityUrl() + kUploadPath, moduleBody("a.kvmd", "x", moduleFields("1001")),
                                           {"X_QOLO: " + token, "Content-Type: multipart/form-data; boundary=" + kBoundary});
  EXPECT_EQ(foreignToken.status, 401) << "alice's token with bob's session";
  HttpAnswer notMultipart = browser.postBody(server->communityUrl() + kUploadPath, "community_id=1001",
                                             {"X_QOLO: " + token, "Content-Type: application/x-www-form-urlencoded"});
  EXPECT_EQ(json::parse(notMultipart.body)["errorcode"], "400");

  EXPECT_TRUE(server->media().empty());
  // Besides the item list, the folder for uploads in progress must be empty, so a refusal also
  // removes what it had already written.
  EXPECT_TRUE(fs::is_empty(fs::path(server->dataDir()) / ".incoming"));
  EXPECT_EQ(browserLogin(browser, *server, kAlice, kAlicePassword).status, 200) << "the server still answers";
}

TEST_F(MediaTest, HostileFileNamesStayInsideTheDataFolder) {
  for (const std::string name : {"../../escape.kvmd", "..\\..\\escape2.kvmd", "/etc/escape3.kvmd"}) {
    HttpAnswer a = upload(name, "solid", moduleFields("1001"));
    ASSERT_EQ(a.status, 200);
    EXPECT_FALSE(json::parse(a.body)["result"]["mediaUploaded"]["id_media"].get<std::string>().empty()) << a.body;
  }
  // Both sides are made canonical, since the temporary folder may itself be reached through a
  // symbolic link and the prefixes would then differ.
  const fs::path data = fs::canonical(server->dataDir());
  std::vector<std::string> names;
  for (const auto& m : server->media()) {
    names.push_back(m.fileName);
    // rfind with position 0 tests for a prefix. The added slash keeps a neighbour such as data2
    // from passing as data.
    EXPECT_EQ(fs::canonical(m.storedPath).string().rfind(data.string() + "/", 0), 0u) << m.storedPath;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"escape.kvmd", "escape2.kvmd", "escape3.kvmd"}));
  // Walks the whole temporary folder and not just data: from an item's folder, ../../ leads beside
  // data, where an escaped file would turn up.
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind("escape", 0) == 0) {
      EXPECT_EQ(entry.path().parent_path().filename(), "upload") << entry.path();
    }
  }
}

TEST_F(MediaTest, MediaPageEscapesWhatItShows) {
  Fields fields = moduleFields("1001");
  // Entry 4 is the title in moduleFields.
  fields[4].second = "<script>alert('x')</script>";
  ASSERT_EQ(upload("a&b<c>.kvmd", "solid", fields).status, 200);
  HttpAnswer page = browser.get(server->communityUrl() + "media");
  EXPECT_EQ(page.status, 200);
  // Holds for the whole page, so the page can't have a bare script tag of its own without breaking
  // this check.
  EXPECT_EQ(page.body.find("<script>"), std::string::npos);
  EXPECT_NE(page.body.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.body.find("a&amp;b&lt;c&gt;.kvmd"), std::string::npos);
  EXPECT_NE(page.body.find("Design Review"), std::string::npos);
}

// A file far larger than httplib's usual limits: streamed from disk by curl, written to disk by
// the server, recorded only up to the recording limit.
TEST_F(MediaTest, UploadOfSeveralHundredMegabytesArrivesWhole) {
  const uint64_t size = 300ull << 20;
  const std::string source = (dir.path() / "large.kvmd").string();
  {
    int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);  // sparse: zeros except the marks
    // Marks at the start, a third of the way in and in the last 8 bytes, so that a lost, shifted
    // or cut-off stretch is noticed without comparing all 300 MiB.
    for (uint64_t at : {uint64_t{0}, size / 3, size - 8}) ASSERT_EQ(::pwrite(fd, "MARK1234", 8, static_cast<off_t>(at)), 8);
    ::close(fd);
  }
  // Uses curl directly because upload() would build the whole body in memory; curl_mime_filedata
  // reads the file while sending and passes on its base name, large.kvmd.
  CURL* curl = curl_easy_init();
  curl_mime* mime = curl_mime_init(curl);
  curl_mimepart* part = curl_mime_addpart(mime);
  curl_mime_name(part, "userFile");
  curl_mime_filedata(part, source.c_str());
  for (const auto& [name, value] : moduleFields("1001")) {
    part = curl_mime_addpart(mime);
    curl_mime_name(part, name.c_str());
    curl_mime_data(part, value.c_str(), CURL_ZERO_TERMINATED);
  }
  std::string answer;
  curl_slist* headers = curl_slist_append(nullptr, ("X_QOLO: " + token).c_str());
  std::string url = server->communityUrl() + kUploadPath;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
  // The + turns the lambda into a plain function pointer, which the variadic curl_easy_setopt
  // needs. Returning anything but s * n would make curl abort the transfer.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* out) {
    static_cast<std::string*>(out)->append(d, s * n);
    return s * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // Freed after the transfer, which still uses both, and before the assertions, as a failed ASSERT
  // leaves the test at once.
  curl_mime_free(mime);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  ASSERT_EQ(code, CURLE_OK);
  ASSERT_EQ(status, 200) << answer;
  EXPECT_EQ(json::parse(answer)["result"]["mediaUploaded"]["media_type"], "3d_model");

  auto m = server->media().at(0);
  EXPECT_EQ(m.size, size);
  EXPECT_EQ(fs::file_size(m.storedPath), size);
  int fd = ::open(m.storedPath.c_str(), O_RDONLY);
  for (uint64_t at : {uint64_t{0}, size / 3, size - 8}) {
    // The ninth byte stays zero and ends the string for the comparison.
    char mark[9] = {};
    ASSERT_EQ(::pread(fd, mark, 8, static_cast<off_t>(at)), 8);
    EXPECT_STREQ(mark, "MARK1234") << at;
  }
  ::close(fd);
  auto recorded = server->requests().back();
  // The body is larger than the file by the delimiters and the text fields; its full size is
  // counted although the copy kept stops at 64 MiB.
  EXPECT_GT(recorded.bodySize, size);
  EXPECT_EQ(recorded.body.size(), 64u << 20);
}

}  // namespace
}  // namespace devserver_test
