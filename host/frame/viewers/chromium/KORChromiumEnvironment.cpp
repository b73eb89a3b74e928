/*
 * Builds the environment for the browser process from an allow-list: a host variable passes only
 * if its name is known here, so a new one stays out until it is added. One function copies the
 * process's own variables; the other filters such a list and appends entries that point into the
 * profile. Neither changes the host's own environment.
 */
#include "host/frame/viewers/chromium/KORChromiumEnvironment.h"

#include <algorithm>
#include <array>
#include <string_view>

extern char** environ;

namespace {

constexpr std::array<std::string_view, 12> kKept = {
    "PATH", "LANG", "LANGUAGE", "TZ",
    // The page comes from the community server, through the same proxy as the host's requests.
    "http_proxy", "https_proxy", "no_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY", "ALL_PROXY"};
constexpr std::array<std::string_view, 4> kKeptForAWindow = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
                                                            "XDG_RUNTIME_DIR"};

bool Kept(std::string_view name, bool visible) {
  // A prefix match, so LC_ALL and LC_TIME pass without being listed.
  if (name.rfind("LC_", 0) == 0) return true;
  if (std::find(kKept.begin(), kKept.end(), name) != kKept.end()) return true;
  return visible && std::find(kKeptForAWindow.begin(), kKeptForAWindow.end(), name) != kKeptForAWindow.end();
}

}  // namespace

std::vector<std::string> KORChromiumEnvironment(const std::vector<std::string>& host, const std::string& profile,
                                                bool visible) {
  std::vector<std::string> kept;
  bool hasPath = false;
  for (const std::string& entry : host) {
    const std::size_t equals = entry.find('=');
    // Skips entries with no "=" or with nothing before it, so `name` is never empty.
    if (equals == std::string::npos || equals == 0) continue;
    const std::string_view name(entry.data(), equals);
    if (!Kept(name, visible)) continue;
    hasPath = hasPath || name == "PATH";
    kept.push_back(entry);
  }
  // The launcher is a shell script; it needs the usual tools.
  if (!hasPath) kept.emplace_back("PATH=/usr/local/bin:/usr/bin:/bin");
  // The host's own HOME and TMPDIR were filtered out above, so each name occurs once in the
  // result.
  kept.push_back("HOME=" + profile);
  kept.push_back("TMPDIR=" + profile);
  return kept;
}

std::vector<std::string> KORHostEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}
