#pragma once
#include <memory>
#include <string>

#include <LUMPublishCommon/platform/KORHttpClient.h>

// A buffer the host's HTTP client handed out (raw storage from operator new).
struct KORLUMFreeHttpBuffer {
  void operator()(char* p) const noexcept { ::operator delete(p); }
};
using KORLUMHttpBuffer = std::unique_ptr<char, KORLUMFreeHttpBuffer>;

// One piece of information on the last response (status code, status text or a named header).
struct KORLUMHeaderAnswer {
  bool Queried = false;   // the client answered the query
  bool HasValue = false;  // it gave a value (possibly empty)
  std::string Value;      // exactly the length the client gave
};
KORLUMHeaderAnswer KORLUMQueryResponse(KORHttpClient& client, unsigned long query, const char* name);

// Whether the last response has a 2xx status; a server error confirms nothing and carries no
// list, whatever headers or body it holds.
bool KORLUMLastStatusIsSuccess(KORHttpClient& client);
// The same for a status line "HTTP/1.1 200 OK" of an asynchronous answer.
bool KORLUMStatusLineIsSuccess(const char* statusLine);

// GET whose body is not needed; answers true when an answer with a 2xx status came. Otherwise
// `why`, when given, receives a sentence on what came instead (no answer, or its status).
bool KORLUMGetAnswered(KORHttpClient& client, const std::string& address, std::string* why = nullptr);

// Sentences of the failures every request shares, naming the address asked.
std::string KORLUMNoAnswerText(const std::string& address);
// The status of the last response, or "no status", for a sentence.
std::string KORLUMStatusText(KORHttpClient& client);
