#pragma once
#include <memory>
#include <string>
#include <vector>

#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "host/web/KORCookieStore.h"
#include "tests/support/TempDir.h"
#include "tests/webclient/WebClientFixture.h"

inline const std::string kBoundary = "-----------------------------143161009426147";
inline constexpr const char* kAddMedia = "/api/media/addmedia/include_documents/true";
inline constexpr const char* kEditMedia = "/api/media/editmedia";

// The three outputs of an upload, preset so that a test sees which were written.
struct Outputs {
  KORUnicodeString id{"keep"};
  KORUnicodeString type{"keep"};
  KORUnicodeString message{"keep"};
};

// "Name: value" of the named header lines of a request, in the order they arrived.
std::vector<std::string> HeaderLinesOf(const devserver::RecordedRequest& request, const std::vector<std::string>& names);

// A logged-in client for the devserver's community (the recording is cleared after the login),
// and a folder for the files to send.
class UploadTest : public WebClientTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  KORLUMQoLoServices& client() { return *_Client; }
  const TempDir& dir() const { return *_Dir; }
  // AddMediaSync into the devserver's community after clearing the recording.
  HRESULT Upload(const std::string& path, const char* title, const char* description, const char* kind, Outputs& out);

  std::string kCommunity;

 private:
  std::unique_ptr<KORLUMQoLoServices> _Client;
  std::unique_ptr<TempDir> _Dir;
};
