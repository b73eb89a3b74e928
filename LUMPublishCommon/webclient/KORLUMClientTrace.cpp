#include "LUMPublishCommon/webclient/KORLUMClientTrace.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "LUMPublishCommon/registration/KORLUMQoloTrace.h"
#include "LUMPublishCommon/webclient/KORLUMHttpAnswer.h"

namespace {

// Enough of an answer to see what the server said; the channel cuts longer lines.
constexpr std::size_t kBodyExcerpt = 600;

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void Write(const std::string& line) { KORLUMQoloTrace.Print(line.c_str()); }

}  // namespace

bool KORLUMTraceOn() { return KORLUMQoloTrace.IsOn(); }

std::string KORLUMMaskedHeaderLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::string(line);
  std::string_view name = line.substr(0, colon);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  static constexpr std::array<std::string_view, 4> kSecret = {"X_QOLO", "X-QOLO", "Cookie", "Authorization"};
  for (std::string_view secret : kSecret)
    if (SameName(name, secret)) return std::string(name) + ": ***";
  return std::string(line);
}

void KORLUMTraceRequest(const char* method, const std::string& address) {
  if (KORLUMTraceOn()) Write(std::string("> ") + method + " " + address);
}

void KORLUMTraceHeaderLine(std::string_view line) {
  if (KORLUMTraceOn()) Write(">   " + KORLUMMaskedHeaderLine(line));
}

void KORLUMTraceBody(std::string_view summary) {
  if (KORLUMTraceOn()) Write(">   body: " + std::string(summary));
}

void KORLUMTraceAnswer(KORHttpClient& client, std::string_view body) {
  if (!KORLUMTraceOn()) return;
  std::string line = "< " + KORLUMStatusText(client) + ", " + std::to_string(body.size()) + " bytes";
  if (!body.empty()) {
    line += ": ";
    line += body.substr(0, kBodyExcerpt);
    if (body.size() > kBodyExcerpt) line += "...";
  }
  Write(line);
}

void KORLUMTraceStatus(KORHttpClient& client) {
  if (KORLUMTraceOn()) Write("< " + KORLUMStatusText(client));
}

void KORLUMTraceAnswerHeader(const char* name, bool present, std::string_view value) {
  if (!KORLUMTraceOn()) return;
  Write(present ? "<   " + KORLUMMaskedHeaderLine(std::string(name) + ": " + std::string(value))
                : std::string("<   no ") + name + " header");
}

void KORLUMTraceNoAnswer(const std::string& address) {
  if (KORLUMTraceOn()) Write("< no answer from " + address);
}

void KORLUMTraceNote(const std::string& text) {
  if (KORLUMTraceOn()) Write("  " + text);
}
