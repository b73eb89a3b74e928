/*
 * Sends HTTP requests through one libcurl handle and hands back each answer as a value. The
 * request methods set verb and body on the handle and then call perform, which attaches the
 * collectors, runs the transfer, reads out status and final address, and returns the handle to a
 * plain GET. Cookies, open connections and the CA and connection settings stay on the handle and
 * carry over to later calls. A failed transfer does not throw; it shows in the answer's code.
 */
#include "tests/devserver/CurlSession.h"

#include <strings.h>

#include <mutex>

namespace devserver_test {

namespace {
// curl may deliver a body in several pieces, so each is appended. Returning any other count than
// the one received would abort the transfer.
size_t collectBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// curl calls this once per header line, line end included and without a terminating zero, hence
// the explicit length.
size_t collectHeader(char* data, size_t size, size_t count, void* out) {
  auto* headers = static_cast<Fields*>(out);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    headers->clear();  // a new response begins (redirect or 100 Continue)
  } else if (auto colon = line.find(':'); colon != std::string::npos) {
    // Only the first colon separates, so the colons in a Location address survive. For a blank
    // value find_first_not_of gives npos and the erase leaves "".
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    headers->emplace_back(line.substr(0, colon), value);
  }
  return size * count;
}

// curl copies each string and returns the list's head. No headers gives nullptr, which leaves
// curl's own defaults in place; perform frees the list.
curl_slist* headerList(const std::vector<std::string>& headers) {
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  return list;
}
}  // namespace

// Names compare without case and the last match wins. An absent header gives nullopt, an empty one
// gives "".
std::optional<std::string> HttpAnswer::header(const std::string& name) const {
  std::optional<std::string> found;
  for (const auto& [key, value] : headers)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) found = value;
  return found;
}

size_t HttpAnswer::headerCount(const std::string& name) const {
  size_t n = 0;
  for (const auto& h : headers) n += strcasecmp(h.first.c_str(), name.c_str()) == 0;
  return n;
}

CurlSession::CurlSession() {
  static std::once_flag once;
  // The global setup must come before the first handle and run just once, even if sessions are
  // created on several threads.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  _Curl = curl_easy_init();
  curl_easy_setopt(_Curl, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing loaded
  // Ignores proxies set in the environment, so requests to loopback addresses go straight to the
  // server.
  curl_easy_setopt(_Curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(_Curl, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(_Curl, CURLOPT_TIMEOUT, 120L);
  curl_easy_setopt(_Curl, CURLOPT_MAXREDIRS, 10L);
}

CurlSession::~CurlSession() { curl_easy_cleanup(_Curl); }

// Takes over the header list and frees it. Verb and body must already be set on the handle, and
// whatever they point to must live until this returns.
HttpAnswer CurlSession::perform(const std::string& url, bool follow, curl_slist* headers) {
  HttpAnswer answer;
  curl_easy_setopt(_Curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(_Curl, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
  curl_easy_setopt(_Curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(_Curl, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(_Curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(_Curl, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(_Curl, CURLOPT_HEADERDATA, &answer.headers);
  answer.code = curl_easy_perform(_Curl);
  curl_easy_getinfo(_Curl, CURLINFO_RESPONSE_CODE, &answer.status);
  curl_easy_getinfo(_Curl, CURLINFO_REDIRECT_COUNT, &answer.redirects);
  char* effective = nullptr;
  curl_easy_getinfo(_Curl, CURLINFO_EFFECTIVE_URL, &effective);
  // The string belongs to the handle and does not outlast later use of it, so it is copied.
  if (effective) answer.effectiveUrl = effective;
  // curl keeps only the pointer to the list, so the option is cleared before the list is freed.
  curl_easy_setopt(_Curl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  // Back to a plain GET for the next call.
  curl_easy_setopt(_Curl, CURLOPT_MIMEPOST, nullptr);
  curl_easy_setopt(_Curl, CURLOPT_HTTPGET, 1L);
  return answer;
}

HttpAnswer CurlSession::get(const std::string& url, bool follow, const std::vector<std::string>& headers) {
  curl_easy_setopt(_Curl, CURLOPT_HTTPGET, 1L);
  return perform(url, follow, headerList(headers));
}

HttpAnswer CurlSession::postForm(const std::string& url, const Fields& fields, bool follow) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // Escaping keeps "&" and "=" inside a value from splitting the form: "a & b=c" is sent as
    // "a%20%26%20b%3Dc".
    char* n = curl_easy_escape(_Curl, name.c_str(), static_cast<int>(name.size()));
    char* v = curl_easy_escape(_Curl, value.c_str(), static_cast<int>(value.size()));
    body += (body.empty() ? "" : "&") + std::string(n) + "=" + v;
    curl_free(n);
    curl_free(v);
  }
  // The size has to come before COPYPOSTFIELDS, which copies that many bytes at once; afterwards
  // the local body is no longer needed.
  curl_easy_setopt(_Curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(_Curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
  // After a 302 the browser goes on with GET, as curl does by default.
  return perform(url, follow, nullptr);
}

HttpAnswer CurlSession::postBody(const std::string& url, const std::string& body,
                                 const std::vector<std::string>& headers) {
  curl_easy_setopt(_Curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // Stores a pointer, not a copy; body outlives the transfer because perform finishes before this
  // method returns. The explicit size lets it contain zero bytes.
  curl_easy_setopt(_Curl, CURLOPT_POSTFIELDS, body.data());
  return perform(url, false, headerList(headers));
}

HttpAnswer CurlSession::postMultipart(const std::string& url, const std::string& fileName,
                                      const std::string& fileBytes, const Fields& fields,
                                      const std::vector<std::string>& headers) {
  curl_mime* mime = curl_mime_init(_Curl);
  curl_mimepart* part = curl_mime_addpart(mime);
  curl_mime_name(part, "userFile");
  curl_mime_filename(part, fileName.c_str());
  curl_mime_type(part, "application/octet-stream");
  curl_mime_data(part, fileBytes.data(), fileBytes.size());
  for (const auto& [name, value] : fields) {
    part = curl_mime_addpart(mime);
    curl_mime_name(part, name.c_str());
    curl_mime_data(part, value.data(), value.size());
  }
  curl_easy_setopt(_Curl, CURLOPT_MIMEPOST, mime);
  HttpAnswer answer = perform(url, false, headerList(headers));
  // Freed only now, since the transfer reads from it and perform has detached it from the handle.
  curl_mime_free(mime);
  return answer;
}

std::optional<std::string> CurlSession::cookie(const std::string& name) const {
  curl_slist* cookies = nullptr;
  curl_easy_getinfo(_Curl, CURLINFO_COOKIELIST, &cookies);
  std::optional<std::string> found;
  for (curl_slist* c = cookies; c; c = c->next) {
    // Netscape format: domain, tailmatch, path, secure, expires, name, value (tab-separated).
    std::vector<std::string> cols;
    std::string line = c->data;
    size_t start = 0;
    // Cuts at each tab; the push after the loop adds the last column, so an empty value still
    // counts as the seventh.
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      cols.push_back(line.substr(start, tab - start));
    cols.push_back(line.substr(start));
    // The host is not compared: with the same cookie name on several hosts, the last one listed is
    // returned.
    if (cols.size() == 7 && cols[5] == name) found = cols[6];
  }
  curl_slist_free_all(cookies);
  return found;
}

void CurlSession::trustCaFile(const std::string& file) { curl_easy_setopt(_Curl, CURLOPT_CAINFO, file.c_str()); }

void CurlSession::setFreshConnections(bool fresh) {
  curl_easy_setopt(_Curl, CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L);
  curl_easy_setopt(_Curl, CURLOPT_FORBID_REUSE, fresh ? 1L : 0L);
}

void CurlSession::addCookie(const std::string& line) { curl_easy_setopt(_Curl, CURLOPT_COOKIELIST, line.c_str()); }

}  // namespace devserver_test
