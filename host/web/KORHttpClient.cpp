#include <LUMPublishCommon/platform/KORHttpClient.h>

#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "host/web/KORHttpTransfer.h"

struct KORHttpClient::Impl {
  std::string agent;
  std::vector<std::string> headerLines;  // for the next Get or SendRequest
  bool opened = false;
  std::string method;
  std::string address;
  std::optional<KORHttpResponse> last;

  KORHttpRequest MakeRequest(std::string requestMethod, std::string requestAddress) {
    KORHttpRequest r;
    r.method = std::move(requestMethod);
    r.address = std::move(requestAddress);
    // Header lines serve one request. Method and address stay after SendRequest, so a second send
    // repeats them, but without the lines unless they are added again.
    r.headerLines = std::move(headerLines);
    headerLines.clear();
    r.userAgent = agent;
    r.interactive = true;
    return r;
  }
};

namespace {

// A zero-terminated copy in raw operator-new storage; null when out of memory.
char* NewText(const std::string& text) {
  char* out = static_cast<char*>(::operator new(text.size() + 1, std::nothrow));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

// A failed allocation leaves _Impl null, which the other methods test for and answer with -1.
KORHttpClient::KORHttpClient(const char* agent, short, short) : _Impl(new (std::nothrow) Impl) {
  if (_Impl && agent) _Impl->agent = agent;
}

KORHttpClient::~KORHttpClient() { delete _Impl; }

int KORHttpClient::Get(const char* address, int, char** body, int* length, int* extra) {
  if (body) *body = nullptr;
  if (length) *length = 0;
  if (extra) *extra = 0;
  if (!_Impl || !address || !*address) return -1;
  // The previous answer goes before the next one arrives; a body nobody takes is not stored.
  _Impl->last.reset();
  KORHttpRequest request = _Impl->MakeRequest("GET", address);
  request.keepBody = body != nullptr;
  _Impl->last = KORHttpPerform(request);
  KORHttpResponse& r = *_Impl->last;
  if (!r.answered) return -1;
  // The length goes out as an int, so a larger body is refused here. If it was kept, it stays in
  // the stored response, and Download can still hand it over with a 64-bit length.
  if (r.body.Size() > static_cast<std::size_t>(INT_MAX)) return -1;
  // Read before Release, which sets the size to zero.
  if (length) *length = static_cast<int>(r.body.Size());
  if (body) *body = r.body.Release();
  else r.body.Clear();
  return 0;
}

int KORHttpClient::OpenRequest(const char* method, const char* address, unsigned long, const char**) {
  if (!_Impl || !method || !*method || !address || !*address) return -1;
  _Impl->opened = true;
  _Impl->method = method;
  _Impl->address = address;
  // Lines added before this call are dropped, so AddRequestHeaders has to come after it.
  _Impl->headerLines.clear();
  return 0;
}

int KORHttpClient::AddRequestHeaders(const char* line, unsigned long) {
  if (!_Impl || !line) return -1;
  // Collected apart from the pending lines, so text that is refused adds none of its lines.
  std::vector<std::string> lines;
  if (!KORSplitHeaderLines(line, lines) || lines.empty()) return -1;
  for (auto& l : lines) _Impl->headerLines.push_back(std::move(l));
  return 0;
}

int KORHttpClient::SendRequest(char* body, std::uint64_t length) {
  if (!_Impl || !_Impl->opened) return -1;
  // A null body is accepted only with length zero.
  if (length > 0 && !body) return -1;
  KORHttpRequest request = _Impl->MakeRequest(_Impl->method, _Impl->address);
  request.body = body;
  request.bodyLength = length;
  request.reportUploadProgress = true;
  _Impl->last.reset();
  _Impl->last = KORHttpPerform(request);
  return _Impl->last->answered ? 0 : -1;
}

int KORHttpClient::SendRequest(char* body, std::uint64_t length, std::uint64_t fillFrom, std::uint64_t fillCount,
                               KORHttpBodyFiller& filler) {
  if (!_Impl || !_Impl->opened || !body || fillFrom > length || fillCount > length - fillFrom) return -1;
  KORHttpBodyFill fill(length, body + fillFrom, fillFrom, fillCount, filler);
  KORHttpRequest request = _Impl->MakeRequest(_Impl->method, _Impl->address);
  request.body = body;
  request.bodyLength = length;
  request.fill = &fill;
  request.reportUploadProgress = true;
  _Impl->last.reset();
  _Impl->last = KORHttpPerform(request);
  return _Impl->last->answered ? 0 : -1;
}

int KORHttpClient::GetResponseHeaders(char** value, std::uint64_t* length, std::uint64_t* index,
                                      unsigned long query, const char* name) {
  if (value) *value = nullptr;
  if (length) *length = 0;
  if (index) *index = 0;
  if (!_Impl || !value || !_Impl->last || !_Impl->last->answered) return -1;
  const KORHttpResponse& r = *_Impl->last;
  std::string text;
  if (query == QueryStatusCode) {
    text = std::to_string(r.status);
  } else if (query == QueryStatusText) {
    text = r.statusText;
  } else if (query == QueryCustom) {
    if (!name) return -1;
    const std::string* found = r.FindHeader(name);
    if (!found) return -1;
    text = *found;
  } else {
    return -1;
  }
  *value = NewText(text);
  if (!*value) return -1;
  // The zero byte is not counted: status 200 gives length 3 in four bytes of storage.
  if (length) *length = text.size();
  return 0;
}

int KORHttpClient::Download(std::uint64_t* size, char** buffer) {
  if (size) *size = 0;
  if (buffer) *buffer = nullptr;
  if (!_Impl || !buffer || !_Impl->last || !_Impl->last->answered) return -1;
  KORHttpBody& body = _Impl->last->body;
  // The size is taken before Release empties the body. A second call still returns 0, with a null
  // buffer and size 0, just as for an empty answer.
  if (size) *size = body.Size();
  *buffer = body.Release();  // handed over once, without a copy
  return 0;
}

int KORHttpClient::CloseRequest() {
  if (!_Impl) return -1;
  // Only the request is forgotten. The last response stays, so its headers and body can still be
  // fetched after closing.
  _Impl->opened = false;
  _Impl->method.clear();
  _Impl->address.clear();
  _Impl->headerLines.clear();
  return 0;
}
