/*
 * Carries out one HTTP request by walking its redirect chain on libcurl, each hop on an easy
 * handle of its own. KORHttpPerform checks the request, asks the upload gate, starts a body fill
 * and then loops: PerformHop sends one request, KORDecideRedirect judges the answer, and the loop
 * ends or takes the next hop. One Transfer object lives across all hops and is the user pointer of
 * the libcurl callbacks, which feed the answer reader, supply body bytes and turn cancels into
 * aborts. Every way out runs through the `finish` lambda, which stops the fill, settles the body
 * and completes the journal entry.
 */
#include "host/web/KORHttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "host/system/KOREventLoop.h"
#include "host/system/KORWorkStop.h"
#include "host/web/KORHttpAnswerReader.h"
#include "host/web/KORHttpRedirect.h"
#include "host/web/KORHttpSettings.h"
#include "host/web/KORHttpShare.h"
#include "host/web/KORHttpTransferProgress.h"
#include "host/web/KORHttpUploadGate.h"

namespace {

constexpr const char* defaultUserAgent = "KORPlatform/0.1";

// Sizes are compared first, so std::equal cannot read past the end of `b`. The lambda takes
// unsigned char because std::tolower is undefined for the negative values that bytes above 0x7F
// have where char is signed.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

std::string_view HeaderName(std::string_view line) {
  const std::size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view() : Trim(line.substr(0, colon));
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
  for (const auto& line : lines)
    if (EqualsNoCase(HeaderName(line), name)) return true;
  return false;
}

// Loopback never goes through a proxy, whatever the environment says.
std::string NoProxyList() {
  std::string list;
  for (const char* name : {"no_proxy", "NO_PROXY"})
    if (const char* v = std::getenv(name); v && *v) {
      list = v;
      break;
    }
  if (list == "*") return list;
  if (!list.empty()) list += ',';
  return list + "localhost,127.0.0.0/8,::1";
}

struct Transfer {
  const KORHttpRequest& request;
  KORHttpResponse& response;
  KORHttpAnswerReader reader;
  bool hopReportsUpload = false;
  // Set by a work stop as well as by the progress hook; PerformHop then reports "cancelled"
  // instead of libcurl's own text.
  bool cancelledByHook = false;
  std::uint64_t readAt = 0;  // of a body still being written: the next byte the hop sends

  // A body still being written goes out as its bytes become ready. While none is, the loop keeps
  // turning and a cancel is heard, as during any other wait of the transfer.
  static size_t OnRead(char* out, size_t size, size_t count, void* user) {
    // Installed only for a hop that has both a body and a fill, so `fill` and `body` are not null
    // here. Returning 0 tells libcurl that the upload is complete, so that happens only once all
    // of bodyLength is out; while bytes are merely late, the loop waits in steps of 20 ms.
    auto* t = static_cast<Transfer*>(user);
    KORHttpBodyFill& fill = *t->request.fill;
    const std::uint64_t left = t->request.bodyLength - t->readAt;
    if (left == 0) return 0;
    for (;;) {
      const std::uint64_t ready = fill.WaitBeyond(t->readAt, std::chrono::milliseconds(20));
      // Checked before the ready bytes, so nothing more goes out once the fill has failed.
      if (fill.Failed()) return CURL_READFUNC_ABORT;
      if (ready > t->readAt) {
        // Takes the smallest of libcurl's buffer, the rest of the body and the bytes ready. With
        // bodyLength 100, readAt 40, 70 bytes ready and a buffer of 64, that is min(64, 60, 30) =
        // 30, and readAt becomes 70.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>({size * count, left, ready - t->readAt}));
        std::memcpy(out, t->request.body + t->readAt, n);
        t->readAt += n;
        return n;
      }
      // libcurl cannot call its progress callback while it is inside this one, so the wait calls
      // it by hand, with readAt as the figure sent.
      if (OnProgress(user, 0, 0, 0, static_cast<curl_off_t>(t->readAt)) != 0) return CURL_READFUNC_ABORT;
    }
  }

  static int OnSeek(void* user, curl_off_t offset, int origin) {
    auto* t = static_cast<Transfer*>(user);
    // libcurl seeks when it has to send the body again from an earlier point. Moving readAt is
    // enough because the bytes stay in the caller's buffer; an offset equal to bodyLength is valid
    // and makes the next read report the end.
    if (origin != SEEK_SET || offset < 0 || static_cast<std::uint64_t>(offset) > t->request.bodyLength)
      return CURL_SEEKFUNC_FAIL;
    t->readAt = static_cast<std::uint64_t>(offset);
    return CURL_SEEKFUNC_OK;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    const std::size_t n = size * count;
    // A count other than the one handed over makes libcurl fail the transfer, which is how the
    // reader's refusal ends it; OnBody works the same way.
    return static_cast<Transfer*>(user)->reader.OnHeaderLine(std::string_view(data, n)) ? n : 0;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    const std::size_t n = size * count;
    return static_cast<Transfer*>(user)->reader.OnBody(data, n) ? n : 0;
  }

  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    const KORHttpRequest& q = t->request;
    // Any non-zero result aborts the transfer. Cancels are looked at before the event loop turns,
    // so one raised by work run below is heard at the next call.
    if (q.cancel && q.cancel->load()) return 1;
    if (KORWorkStop::Requested()) {
      t->cancelledByHook = true;
      return 1;
    }
    if (q.interactive) {
      KOREventLoop& loop = KOREventLoop::Main();
      if (loop.IsLoopThread()) {
        // The module's call is on the stack: only the host's own work may run here.
        KOREventLoop::NestedTurn nested(loop);
        loop.RunPending();
      }
    }
    if (t->hopReportsUpload) {
      // Asked also while nothing moves: a person cancels a stalled upload too.
      const auto sent = static_cast<std::uint64_t>(ulnow < 0 ? 0 : ulnow);
      if (!KORHttpTransferProgress::Report(sent, q.bodyLength)) {
        t->cancelledByHook = true;
        return 1;
      }
    }
    return 0;
  }
};

struct EasyDeleter {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool Append(std::unique_ptr<curl_slist, ListDeleter>& list, const std::string& line) {
  // On failure curl_slist_append returns null and leaves the old list alone, so `list` still owns
  // it. On success it returns the head, which is the same pointer for a list that was not empty;
  // without the release, reset would free the list just extended.
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (!next) return false;
  list.release();
  list.reset(next);
  return true;
}

}  // namespace

// The pointer leads into `headers`, so it must not be kept once they change.
const std::string* KORHttpResponse::FindHeader(std::string_view name) const {
  for (const auto& h : headers)
    if (EqualsNoCase(h.name, name)) return &h.value;
  return nullptr;
}

// Appends to `lines` and skips empty lines: "A: 1\r\n\r\nB:" gives "A: 1" and "B;". On false, the
// lines accepted before the bad one are still in `lines`.
bool KORSplitHeaderLines(std::string_view text, std::vector<std::string>& lines) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 2;
    if (line.empty()) continue;
    // The explicit length 3 keeps the NUL in the search set. A bare CR or LF would break the line
    // in two on the wire, and a NUL would cut it short at c_str().
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)).empty()) return false;
    if (Trim(line.substr(colon + 1)).empty()) {
      // libcurl removes a header given as "Name:"; "Name;" sends it with an empty value.
      lines.push_back(std::string(Trim(line.substr(0, colon))) + ";");
    } else {
      lines.emplace_back(line);
    }
  }
  return true;
}

namespace {

using Clock = std::chrono::steady_clock;

// When the whole request (all its hops) must have ended; none without a timeout.
std::optional<Clock::time_point> Deadline(const KORHttpRequest& request, const KORHttpSettingsValues& settings) {
  // The body's extra time is worked out from quotient and remainder, so bodyLength * 1000 is never
  // formed and cannot overflow. 100000 bytes at 32768 per second give 3 * 1000 + 1696 * 1000 /
  // 32768 = 3051 ms on top of totalTimeout. A rate of 0 counts as 1 to avoid dividing by zero.
  if (settings.totalTimeout.count() <= 0) return std::nullopt;
  const std::uint64_t rate = std::max<std::uint64_t>(settings.minUploadBytesPerSecond, 1);
  const auto forBody = std::chrono::milliseconds(request.bodyLength / rate * 1000 + request.bodyLength % rate * 1000 / rate);
  return Clock::now() + settings.totalTimeout + forBody;
}

bool IsIdempotent(const std::string& method) { return method == "GET" || method == "HEAD"; }

constexpr const char* kFillFailedText = "the request body could not be written whole; its end was not sent";

// The body as it stands before the transfer: a body still being written shows the bytes in place.
KORHttpUploadGate::Body GateView(const KORHttpRequest& request) {
  // With length 100, PartFrom 30 and PartCount 50, the gate sees bytes 0 to 29, 50 pending and
  // bytes 80 to 99. The part must lie within the body, or `length - after` would wrap around.
  const auto length = static_cast<std::size_t>(request.bodyLength);
  if (!request.fill) return {std::string_view(request.body, length), 0, {}};
  const auto before = static_cast<std::size_t>(request.fill->PartFrom());
  const auto after = before + static_cast<std::size_t>(request.fill->PartCount());
  return {std::string_view(request.body, before), request.fill->PartCount(),
          std::string_view(request.body + after, length - after)};
}

// One request of the chain on a handle of its own. `errorText` is set when no answer arrived.
CURLcode PerformHop(const KORHttpHop& hop, const KORHttpRequest& request, const KORHttpSettingsValues& settings,
                    std::chrono::milliseconds timeLeft, Transfer& transfer, std::string& errorText,
                    std::uint64_t& bytesSent) {
  // The caller takes an empty `errorText`, not the returned code, as success. `bytesSent` is added
  // to, so it sums the body bytes of all hops.
  std::unique_ptr<CURL, EasyDeleter> easy(KORHttpShare::NewEasyHandle());
  if (!easy) {
    errorText = "out of memory";
    return CURLE_OUT_OF_MEMORY;
  }
  CURL* e = easy.get();

  std::unique_ptr<curl_slist, ListDeleter> headers;
  bool listOk = true;
  const std::vector<std::string> none;
  // The checks below look at the lines this hop really sends, so a hop without the caller's lines
  // is not taken to have their Accept or Content-Type.
  const std::vector<std::string>& lines = hop.carriesHeaderLines ? request.headerLines : none;
  for (const auto& line : lines) listOk = listOk && Append(headers, line);
  const bool typed = hop.carriesBody && !request.bodyType.empty();
  if (typed) listOk = listOk && Append(headers, "Content-Type: " + request.bodyType);
  // Only the caller's lines go out besides Host, User-Agent and Content-Length.
  listOk = listOk && Append(headers, "Expect:");
  if (!HasHeader(lines, "Accept")) listOk = listOk && Append(headers, "Accept:");
  if (!typed && !HasHeader(lines, "Content-Type")) listOk = listOk && Append(headers, "Content-Type:");
  if (!listOk) {
    errorText = "out of memory";
    return CURLE_OUT_OF_MEMORY;
  }

  char errorBuffer[CURL_ERROR_SIZE] = {};
  const std::string noProxy = NoProxyList();
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(e, CURLOPT_URL, hop.address.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // libcurl must not follow redirects itself: it would go on without KORDecideRedirect having
  // judged the next address.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Transfers run on several threads, so libcurl must not use signals for its timeouts.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedLimitBytesPerSecond);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.lowSpeedTime.count()));
  // libcurl reads 0 as no limit, so KORHttpPerform ends the chain itself when no time is left and
  // passes 0 only when there is no deadline.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeLeft.count()));
  curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());
  // Keeps a proxy's answer to CONNECT away from OnHeader, which would otherwise hand it to the
  // reader along with the server's headers.
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, request.userAgent.empty() ? defaultUserAgent : request.userAgent.c_str());
  // libcurl keeps the pointer and does not copy the list, so `headers` has to outlive the perform
  // call.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  // Progress is off by default in libcurl; without this OnProgress would not be called and cancels
  // would go unheard.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);

  const std::string& method = hop.method;
  // A GET with a body takes the last branch: it is set up like a POST and CUSTOMREQUEST then
  // changes only the method word. HEAD needs NOBODY, since the word alone would leave libcurl
  // waiting for a body.
  if (method == "GET" && !hop.carriesBody) {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    // Body bytes are sent from the caller's buffer, never copied.
    const bool withBody = hop.carriesBody && request.body;
    if (withBody && request.fill) {
      // Each hop sends the body from its start, as a 307 or 308 repeats it whole.
      transfer.readAt = 0;
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::OnRead);
      curl_easy_setopt(e, CURLOPT_READDATA, &transfer);
      curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &Transfer::OnSeek);
      curl_easy_setopt(e, CURLOPT_SEEKDATA, &transfer);
      // Its largest upload buffer: fewer, larger writes to the socket, as a body sent whole from
      // the caller's buffer gets.
      curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(std::min<std::uint64_t>(request.bodyLength, 2u << 20)));
    } else {
      // An empty string, not null: with null fields libcurl would ask the read callback for the
      // body, which by default reads standard input.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, withBody ? request.body : "");
    }
    // The explicit size lets a body contain NUL bytes and gives a body from the read callback a
    // Content-Length.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(withBody ? request.bodyLength : 0));
    if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (!IsIdempotent(method)) {
    // libcurl repeats a request once when a reused connection dies without an answer; an upload
    // repeated that way would create a second item. A connection of its own is never retried.
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  }
  // Set anew for each hop: a POST that a 303 turns into a GET stops reporting.
  transfer.hopReportsUpload = request.reportUploadProgress && hop.carriesBody && request.bodyLength > 0;

  const CURLcode result = curl_easy_perform(e);
  curl_off_t uploaded = 0;
  curl_easy_getinfo(e, CURLINFO_SIZE_UPLOAD_T, &uploaded);
  bytesSent += static_cast<std::uint64_t>(uploaded < 0 ? 0 : uploaded);
  if (result != CURLE_OK) {
    // Aborts from the callbacks reach this point as general libcurl codes, so the recorded causes
    // are asked first and libcurl's text is the last resort.
    if (request.fill && request.fill->Failed()) errorText = kFillFailedText;
    else if (transfer.cancelledByHook) errorText = "cancelled";
    else if (transfer.reader.TooLarge()) errorText = "response too large";
    else if (transfer.reader.OutOfMemory()) errorText = "out of memory";
    else errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
  } else if (transfer.response.statusLine.empty()) {
    errorText = "no HTTP answer";
  }
  return result;
}

}  // namespace

KORHttpResponse KORHttpPerform(const KORHttpRequest& request, bool journal) {
  KORHttpResponse response;
  // Read once, so all hops of a request work under the same settings even if they are replaced
  // meanwhile.
  const KORHttpSettingsValues settings = KORHttpSettings::Current();
  Transfer transfer{request, response, KORHttpAnswerReader(response, settings.maxResponseBytes, request.keepBody)};
  response.exchange.method = request.method;
  response.exchange.address = KORHttpJournal::MaskAddress(request.address);
  std::uint64_t bytesSent = 0;
  long redirects = 0;

  // An empty `error` means success. It moves `response` out, so it may run only once, as the value
  // of a return statement.
  auto finish = [&](std::string error) {
    if (request.fill) {
      // Whatever answered, a body that could not be written whole was not the one meant.
      request.fill->Stop();
      // Asked after Stop, so the fill's verdict no longer changes; it replaces any other outcome,
      // even a complete answer. Stop is also reached for a fill that was never started, when one
      // of the early checks fails.
      if (request.fill->Failed()) error = kFillFailedText;
    }
    // Taken before the sink is emptied, so the journal still shows how much a failed transfer had
    // received.
    const std::uint64_t received = transfer.reader.Sink().Size();
    response.exchange.finalAddress = KORHttpJournal::MaskAddress(response.finalAddress);
    response.exchange.redirects = redirects;
    response.exchange.bytesSent = bytesSent;
    response.exchange.bodyBytes = request.bodyLength;
    if (!error.empty()) {
      // What a failed transfer read goes at once.
      response.answered = false;
      response.errorText = error;
      transfer.reader.Sink().Clear();
      response.body.Clear();
    } else if (!transfer.reader.Sink().TakeInto(response.body)) {
      response.answered = false;
      response.errorText = "out of memory";
    } else {
      response.answered = true;
    }
    response.exchange.status = response.answered ? response.status : 0;
    response.exchange.error = response.answered ? std::string() : response.errorText;
    response.exchange.bytesReceived = response.answered ? response.body.Size() : received;
    if (journal) KORHttpJournal::Record(response.exchange);
    return std::move(response);
  };

  const auto asked = KORParseUrl(request.address);
  if (!asked) return finish("not an http or https address");
  if (request.bodyLength > 0 && !request.body) return finish("no body bytes");
  if (request.reportUploadProgress && request.bodyLength > 0 &&
      !KORHttpUploadGate::Allows(response.exchange.address, GateView(request)))
    return finish(KORHttpUploadGate::kRefusedText);
  // Started after the gate, so a refused upload writes nothing; the deadline is set later still,
  // so time spent in the gate does not count against the request.
  if (request.fill && !request.fill->Start()) return finish(kFillFailedText);
  const auto deadline = Deadline(request, settings);

  KORHttpHop hop;
  hop.method = request.method;
  hop.address = request.address;
  // A non-null body of length 0 still counts as a body, so its Content-Type goes out.
  hop.carriesBody = request.body != nullptr || request.bodyLength > 0;
  hop.carriesHeaderLines = !request.headerLines.empty();
  hop.mayLeaveOrigin = !request.stayOnOrigin;
  for (;;) {
    // Set before the hop runs, so a failure names the address that failed.
    response.finalAddress = hop.address;
    auto timeLeft = std::chrono::milliseconds(0);  // none: no limit
    if (deadline) {
      // All hops share one deadline: if the first takes 50 of 120 seconds, the second gets 70. The
      // cast drops fractions, so less than a millisecond counts as timed out and is not passed on
      // as 0.
      timeLeft = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      if (timeLeft.count() <= 0) return finish("timed out");
    }
    std::string error;
    const CURLcode result = PerformHop(hop, request, settings, timeLeft, transfer, error, bytesSent);
    if (!error.empty()) {
      response.transportError = result != CURLE_OK ? static_cast<int>(result) : 0;
      return finish(error);
    }
    const KORHttpRedirectDecision decision = KORDecideRedirect(*asked, hop, response.status, response.FindHeader("Location"));
    // A decision's error is looked at only when `follow` is set, so a failing redirect has to set
    // both.
    if (!decision.follow) break;
    if (!decision.error.empty()) return finish(decision.error);
    // With a limit of 10, ten redirects are taken and the eleventh fails; with 0 the first one
    // fails.
    if (redirects >= settings.maxRedirects) return finish("too many redirects");
    ++redirects;
    hop = decision.next;
  }
  // Whatever another server answered says nothing about the request that was asked.
  const auto last = KORParseUrl(hop.address);
  // `hop` is still the request that was answered last. Failing here also makes `finish` discard
  // the body already read.
  if (!request.answerFromAnyOrigin && (!last || !KORSameOrigin(*asked, *last)))
    return finish("the answer came from another server than the one asked");
  return finish(std::string());
}
