#pragma once
#include <cstdint>

#include "KORHttpBodyFiller.h"
#include "KORPlatformExport.h"

// Synchronous HTTP client of the host. All clients of the process share one cookie store with
// the logon panel and KORSysGetCookie. Redirects are followed, only http and https are spoken,
// TLS peers are always verified, and a silent or trickling server times out (host settings).
// The header lines added and a request body go only to the origin of the address asked: a
// redirect that would take them to another origin, or any redirect from https to http, fails
// the request, and only an answer from that origin counts. A request with a body is sent at
// most once.
//
// int results are 0 on success and non-zero on failure. Buffers handed out (bodies, header
// values) are raw storage from operator new; the caller frees them with operator delete.
class ExportedByKORPlatform KORHttpClient {
 public:
  // Query codes of GetResponseHeaders.
  static constexpr unsigned long QueryStatusCode = 19;
  static constexpr unsigned long QueryStatusText = 20;
  static constexpr unsigned long QueryCustom = 0xFFFF;
  // Flags the module passes; accepted and otherwise without effect here.
  static constexpr unsigned long FlagKeepConnection = 0x400000;
  static constexpr unsigned long FlagCoalesceWithComma = 0x40000000;

  KORHttpClient(const char* agent, short reserved1, short reserved2);
  ~KORHttpClient();
  KORHttpClient(const KORHttpClient&) = delete;
  KORHttpClient& operator=(const KORHttpClient&) = delete;

  // GET of an absolute address with the header lines added so far. On success *body is the
  // response body with a zero byte after it (may be null when empty) and *length its size. With
  // `body` null the body is not kept at all (a check that needs only the status and headers).
  int Get(const char* address, int reserved, char** body, int* length, int* extra);

  // Prepares a request; SendRequest then sends it with the header lines added in between.
  int OpenRequest(const char* method, const char* address, unsigned long flags, const char** acceptTypes);
  // One header line "Name: value" ending with its own CR LF. Lines go out in the order added.
  int AddRequestHeaders(const char* line, unsigned long flags);
  // Sends the opened request with exactly `length` body bytes. Fails when the transfer fails or
  // is cancelled through the host's transfer progress.
  int SendRequest(char* body, std::uint64_t length);
  // The same for a body whose bytes [fillFrom, fillFrom + fillCount) are written by `filler` while
  // the request goes out (KORHttpBodyFiller); the bytes before and after them are in place when it
  // is called. Fails as well when the filler fails, its transfer ended before the bytes after the
  // filled part went out.
  int SendRequest(char* body, std::uint64_t length, std::uint64_t fillFrom, std::uint64_t fillCount,
                  KORHttpBodyFiller& filler);
  // Information on the last response: QueryStatusCode ("200"), QueryStatusText, or QueryCustom
  // with the header's name. *value is zero-terminated, *length its size without the zero.
  int GetResponseHeaders(char** value, std::uint64_t* length, std::uint64_t* index, unsigned long query,
                         const char* name);
  // The body of the last response, with a zero byte after it.
  int Download(std::uint64_t* size, char** buffer);
  int CloseRequest();

 private:
  struct Impl;
  Impl* _Impl;
};
