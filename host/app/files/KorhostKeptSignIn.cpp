#include "host/app/files/KorhostKeptSignIn.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "host/app/files/KorhostFolders.h"
#include "host/app/files/KorhostPrivateFile.h"
#include "host/web/KORUrl.h"

namespace {

constexpr int kFormat = 1;

nlohmann::json ToJson(const KorhostKeptSignIn& s) {
  const KORCookie& c = s.cookie;
  return {{"cas_server", s.cas},
          {"community_server", s.community},
          {"user", s.user},
          {"since", s.since},
          {"cookie",
           {{"name", c.name}, {"value", c.value}, {"domain", c.domain}, {"include_subdomains", c.includeSubdomains},
            {"path", c.path}, {"secure", c.secure}, {"http_only", c.httpOnly}, {"expires", c.expires}}}};
}

template <typename T>
bool Take(const nlohmann::json& object, const char* key, T& into) {
  const auto found = object.find(key);
  if (found == object.end()) return false;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!found->is_string()) return false;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!found->is_boolean()) return false;
  } else {
    if (!found->is_number_integer()) return false;
  }
  into = found->get<T>();
  return true;
}

// A sign-in as the file holds it; nothing for one korhost did not write, or one whose cookie is
// not the CAS server's own (its host alone, no wider domain).
std::optional<KorhostKeptSignIn> FromJson(const nlohmann::json& entry) {
  if (!entry.is_object() || !entry.contains("cookie") || !entry["cookie"].is_object()) return std::nullopt;
  KorhostKeptSignIn s;
  const nlohmann::json& c = entry["cookie"];
  KORCookie& cookie = s.cookie;
  if (!Take(entry, "cas_server", s.cas) || !Take(entry, "community_server", s.community) || !Take(entry, "user", s.user) ||
      !Take(entry, "since", s.since) || !Take(c, "name", cookie.name) || !Take(c, "value", cookie.value) ||
      !Take(c, "domain", cookie.domain) || !Take(c, "include_subdomains", cookie.includeSubdomains) ||
      !Take(c, "path", cookie.path) || !Take(c, "secure", cookie.secure) || !Take(c, "http_only", cookie.httpOnly) ||
      !Take(c, "expires", cookie.expires))
    return std::nullopt;
  const auto cas = KORParseUrl(s.cas);
  if (!cas || KorhostOriginOf(s.cas) != s.cas || cookie.domain != cas->host || cookie.includeSubdomains) return std::nullopt;
  return s;
}

std::string Write(const std::vector<KorhostKeptSignIn>& signIns) {
  const std::filesystem::path file = KorhostKeptSignIns::File();
  if (file.empty()) return "there is no home folder to keep the sign-in in (HOME is not set)";
  if (signIns.empty()) return KorhostRemovePrivateFile(file);
  nlohmann::json all = nlohmann::json::array();
  for (const KorhostKeptSignIn& s : signIns) all.push_back(ToJson(s));
  return KorhostWritePrivateFile(file, nlohmann::json{{"format", kFormat}, {"sign_ins", all}}.dump(2) + "\n");
}

}  // namespace

std::optional<std::string> KorhostOriginOf(const std::string& address) {
  const auto u = KORParseUrl(address);
  if (!u) return std::nullopt;
  return u->scheme + "://" + u->host + ":" + std::to_string(u->port) + "/";
}

std::string KorhostLocalTime(std::int64_t secondsSinceEpoch) {
  const std::time_t when = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  if (!localtime_r(&when, &local)) return std::to_string(secondsSinceEpoch);
  char text[64];
  return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local) ? text : std::to_string(secondsSinceEpoch);
}

std::filesystem::path KorhostKeptSignIns::File() {
  const std::filesystem::path folder = KorhostStateFolder();
  return folder.empty() ? folder : folder / "sign-in.json";
}

std::vector<KorhostKeptSignIn> KorhostKeptSignIns::Read(std::string& problem) {
  problem.clear();
  const std::filesystem::path file = File();
  if (file.empty()) return {};
  const std::optional<std::string> text = KorhostReadPrivateFile(file, problem);
  if (!text) return {};
  const nlohmann::json root = nlohmann::json::parse(*text, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("sign_ins") || !root["sign_ins"].is_array() ||
      root.value("format", 0) != kFormat) {
    problem = KorhostShownPath(file) + " is no kept sign-in of this korhost; korhost logout removes it";
    return {};
  }
  std::vector<KorhostKeptSignIn> signIns;
  for (const nlohmann::json& entry : root["sign_ins"])
    if (auto s = FromJson(entry)) signIns.push_back(std::move(*s));
  return signIns;
}

std::optional<KorhostKeptSignIn> KorhostKeptSignIns::For(const std::string& cas, std::string& problem) {
  const auto origin = KorhostOriginOf(cas);
  for (KorhostKeptSignIn& s : Read(problem))
    if (origin && s.cas == *origin) return std::move(s);
  return std::nullopt;
}

std::string KorhostKeptSignIns::Keep(const KorhostKeptSignIn& signIn) {
  std::string problem;
  std::vector<KorhostKeptSignIn> signIns = Read(problem);
  std::erase_if(signIns, [&](const KorhostKeptSignIn& s) { return s.cas == signIn.cas; });
  signIns.push_back(signIn);
  return Write(signIns);
}

std::string KorhostKeptSignIns::Forget(const std::string& cas) {
  std::string problem;
  std::vector<KorhostKeptSignIn> signIns = Read(problem);
  if (!problem.empty()) return Write({});  // a file korhost cannot use goes as a whole
  const auto origin = KorhostOriginOf(cas);
  std::erase_if(signIns, [&](const KorhostKeptSignIn& s) { return origin && s.cas == *origin; });
  return Write(signIns);
}
