#pragma once
#include <curl/curl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace devserver_test {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One answer as the client saw it: of the last response when redirects were followed.
struct HttpAnswer {
  CURLcode code = CURLE_OK;
  long status = 0;
  Fields headers;  // in the order received
  std::string body;
  std::string effectiveUrl;
  long redirects = 0;

  std::optional<std::string> header(const std::string& name) const;
  size_t headerCount(const std::string& name) const;
};

// A browser-like HTTP client on libcurl: its own cookie store, redirects followed on request.
class CurlSession {
 public:
  CurlSession();
  ~CurlSession();
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;

  HttpAnswer get(const std::string& url, bool follow = false, const std::vector<std::string>& headers = {});
  HttpAnswer postForm(const std::string& url, const Fields& fields, bool follow = false);
  HttpAnswer postBody(const std::string& url, const std::string& body, const std::vector<std::string>& headers);
  // multipart/form-data: the file part "userFile" first, then the text fields.
  HttpAnswer postMultipart(const std::string& url, const std::string& fileName, const std::string& fileBytes,
                           const Fields& fields, const std::vector<std::string>& headers);

  // Each request on a new connection, closed afterwards.
  void setFreshConnections(bool fresh);
  // Trusts the CA certificates of this PEM file for https instead of the system's.
  void trustCaFile(const std::string& file);

  std::optional<std::string> cookie(const std::string& name) const;
  // Netscape cookie-file line or "Set-Cookie: ..." line, as CURLOPT_COOKIELIST takes it.
  void addCookie(const std::string& line);

 private:
  HttpAnswer perform(const std::string& url, bool follow, curl_slist* headers);
  CURL* _Curl;
};

}  // namespace devserver_test
