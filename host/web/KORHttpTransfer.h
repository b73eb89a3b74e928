#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/web/KORHttpBody.h"
#include "host/web/KORHttpBodyFill.h"
#include "host/web/KORHttpJournal.h"

// One HTTP request with the redirects it follows, through the shared share handle and with the
// host's settings. Used by the synchronous client, the asynchronous GET and the logon panel.
// Redirects are followed here, hop by hop (KORDecideRedirect): the caller's header lines and body
// go only to the origin asked, and a request with a body has a connection of its own, so it is
// never sent twice by a retry on a reused connection that died.
struct KORHttpRequest {
  std::string method = "GET";
  std::string address;
  // Header lines without CR LF, in the order they go out.
  std::vector<std::string> headerLines;
  // Sent without copy; must stay valid during the transfer.
  const char* body = nullptr;
  std::uint64_t bodyLength = 0;
  // When set, the body is still being written: only its ready bytes go out, and a failed fill
  // ends the transfer. Started here once the upload gate allows the upload, stopped before the
  // answer.
  KORHttpBodyFill* fill = nullptr;
  // Content-Type of the body, sent with it (and not when a redirect turns the request into a GET).
  std::string bodyType;
  std::string userAgent;
  // On the interactive thread: the event loop keeps turning during the transfer.
  bool interactive = false;
  // Upload progress goes to the transfer progress hook (which may cancel).
  bool reportUploadProgress = false;
  // Set by another thread to abort the transfer.
  const std::atomic<bool>* cancel = nullptr;
  // False when the caller throws the body away: it is then counted, never stored.
  bool keepBody = true;
  // An answer counts only when the last response comes from the origin of `address`; the logon
  // form's submission, judged by its cookie, lets the chain end at the service it returns to.
  bool answerFromAnyOrigin = false;
  // No hop to another origin at all (the logon page: its form must come from the login server).
  bool stayOnOrigin = false;
};

struct KORHttpHeader {
  std::string name;
  std::string value;
};

struct KORHttpResponse {
  bool answered = false;  // a complete HTTP answer arrived
  int transportError = 0; // libcurl's code when not answered
  std::string errorText;
  long status = 0;
  std::string statusLine;  // "HTTP/1.1 200 OK"
  std::string statusText;  // "OK"
  std::string headerBlock; // header lines of the last response, each with its CR LF
  std::vector<KORHttpHeader> headers;
  KORHttpBody body;
  std::string finalAddress;
  KORHttpExchange exchange;

  // First header of the last response with that name (case-insensitive); null when absent.
  const std::string* FindHeader(std::string_view name) const;
};

// Splits one caller text into header lines ("Name: value", CR LF removed). False when the text
// holds a line that is no header line or a bare CR, LF or NUL.
bool KORSplitHeaderLines(std::string_view text, std::vector<std::string>& lines);

// Performs the request. Records the exchange in the journal when `journal` is true (otherwise the
// caller records response.exchange).
KORHttpResponse KORHttpPerform(const KORHttpRequest& request, bool journal = true);
