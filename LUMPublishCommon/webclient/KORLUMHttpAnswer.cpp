#include "LUMPublishCommon/webclient/KORLUMHttpAnswer.h"

#include <cctype>
#include <string_view>

#include "LUMPublishCommon/webclient/KORLUMClientTrace.h"

KORLUMHeaderAnswer KORLUMQueryResponse(KORHttpClient& client, unsigned long query, const char* name) {
  KORLUMHeaderAnswer answer;
  char* raw = nullptr;
  std::uint64_t length = 0;
  std::uint64_t index = 0;
  answer.Queried = client.GetResponseHeaders(&raw, &length, &index, query, name) == 0;
  // Owns the buffer before the outcome is looked at, so it is freed after a failed query too.
  KORLUMHttpBuffer value(raw);
  if (answer.Queried && value) {
    answer.HasValue = true;
    answer.Value.assign(value.get(), static_cast<std::size_t>(length));
  }
  return answer;
}

bool KORLUMGetAnswered(KORHttpClient& client, const std::string& address, std::string* why) {
  int length = 0;
  int extra = 0;
  // Only the status and headers count here: without a body buffer the client keeps no body.
  KORLUMTraceRequest("GET", address);
  const bool answered = client.Get(address.c_str(), 1, nullptr, &length, &extra) == 0;
  if (answered) KORLUMTraceStatus(client);
  else KORLUMTraceNoAnswer(address);
  if (answered && KORLUMLastStatusIsSuccess(client)) return true;
  if (why) *why = answered ? address + " answered " + KORLUMStatusText(client) : KORLUMNoAnswerText(address);
  return false;
}

std::string KORLUMNoAnswerText(const std::string& address) {
  return "no answer from " + address +
         ": the server cannot be reached, did not answer in time or redirected to another server, or the transfer "
         "was cancelled";
}

std::string KORLUMStatusText(KORHttpClient& client) {
  const KORLUMHeaderAnswer status = KORLUMQueryResponse(client, KORHttpClient::QueryStatusCode, nullptr);
  return status.Queried && !status.Value.empty() ? "HTTP " + status.Value : "without a status";
}

namespace {
bool IsSuccessCode(std::string_view code) {
  return code.size() == 3 && code[0] == '2' && std::isdigit(static_cast<unsigned char>(code[1])) &&
         std::isdigit(static_cast<unsigned char>(code[2]));
}
}  // namespace

bool KORLUMLastStatusIsSuccess(KORHttpClient& client) {
  const KORLUMHeaderAnswer status = KORLUMQueryResponse(client, KORHttpClient::QueryStatusCode, nullptr);
  return status.Queried && IsSuccessCode(status.Value);
}

bool KORLUMStatusLineIsSuccess(const char* statusLine) {
  if (!statusLine) return false;
  const std::string_view line(statusLine);
  const std::size_t space = line.find(' ');
  // In "HTTP/1.1 200 OK" the space is at 8, the code at 9 to 11, and index 12 must end it, so
  // "2000" fails.
  return space != std::string_view::npos && IsSuccessCode(line.substr(space + 1, 3)) &&
         (line.size() == space + 4 || line[space + 4] == ' ' || line[space + 4] == '\r');
}
