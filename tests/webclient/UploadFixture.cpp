/*
 * Brings each upload test to the same start: the panel logon fills the shared cookie store,
 * Login(0) turns those cookies into a token for the client, and the recording is emptied so a test
 * counts only its own requests.
 */
#include "tests/webclient/UploadFixture.h"

// The outer loop walks the request's headers, so the result shows arrival order whatever order the
// names are given in.
std::vector<std::string> HeaderLinesOf(const devserver::RecordedRequest& request, const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : request.headers)
    for (const std::string& wanted : names)
      if (name == wanted) lines.push_back(name + ": " + value);
  return lines;
}

void UploadTest::SetUp() {
  WebClientTest::SetUp();
  kCommunity = "1001";
  _Dir = std::make_unique<TempDir>();
  LogOnThroughPanel();
  _Client = std::make_unique<KORLUMQoLoServices>(KORUnicodeString(community().c_str()), nullptr);
  ASSERT_EQ(_Client->Login(0), S_OK) << Trace();
  server().clearRequests();
}

// The client goes first because the base class destroys the server it talks to.
void UploadTest::TearDown() {
  _Client.reset();
  _Dir.reset();
  WebClientTest::TearDown();
}

HRESULT UploadTest::Upload(const std::string& path, const char* title, const char* description, const char* kind,
                           Outputs& out) {
  server().clearRequests();
  return _Client->AddMediaSync(kCommunity.c_str(), path.c_str(), title, description, kind, out.id, out.type,
                               out.message);
}
