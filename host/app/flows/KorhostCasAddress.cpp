#include "host/app/flows/KorhostCasAddress.h"

#include "host/web/KORUrl.h"

namespace {

constexpr const char* kLoginPath = "/cas/login";

std::string Authority(const KORUrlParts& parts) {
  const long usual = parts.scheme == "https" ? 443 : 80;
  return parts.host + (parts.port == usual ? std::string() : ":" + std::to_string(parts.port));
}

}  // namespace

KorhostCasAddress KorhostReadCasAddress(const std::string& community, const std::string& loginPage) {
  KorhostCasAddress found;
  const auto asked = KORParseUrl(community);
  const auto page = KORParseUrl(loginPage);
  if (!asked || !page) return found;
  if (page->userInfo) {
    found.refusal = "the community server's login redirect names its CAS server with a user name before the host (" +
                    page->scheme + "://...@" + Authority(*page) + "/), which korhost does not follow";
    return found;
  }
  const std::string& path = page->path;
  if (path.size() < std::char_traits<char>::length(kLoginPath) || !path.ends_with(kLoginPath)) return found;
  if (KORSameOrigin(*asked, *page)) return found;
  found.host = Authority(*page);
  found.cas = page->scheme + "://" + found.host + path.substr(0, path.size() - std::char_traits<char>::length(kLoginPath) + 1);
  found.otherHost = asked->host != page->host;
  return found;
}
