#include "host/web/KORCookieStore.h"

#include <curl/curl.h>

#include <ctime>
#include <memory>

#include "host/web/KORCookieRules.h"
#include "host/web/KORHttpShare.h"

namespace {

struct EasyDeleter {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

}  // namespace

void KORCookieStore::Clear() {
  Easy easy(KORHttpShare::NewEasyHandle());
  // "ALL" is libcurl's command to erase every cookie, not a cookie line.
  if (easy) curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
}

bool KORCookieStore::Import(const KORCookie& cookie) {
  const auto line = KORFormatCookieLine(cookie);
  if (!line) return false;
  Easy easy(KORHttpShare::NewEasyHandle());
  return easy && curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, line->c_str()) == CURLE_OK;
}

// An empty result can also mean that no handle was available or that libcurl reported an error.
// Lines that cannot be parsed are skipped.
std::vector<KORCookie> KORCookieStore::List() {
  std::vector<KORCookie> cookies;
  Easy easy(KORHttpShare::NewEasyHandle());
  if (!easy) return cookies;
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(easy.get(), CURLINFO_COOKIELIST, &list) != CURLE_OK) return cookies;
  for (curl_slist* item = list; item; item = item->next)
    if (item->data)
      if (auto cookie = KORParseCookieLine(item->data)) cookies.push_back(std::move(*cookie));
  // libcurl hands the list over to the caller, who must free it.
  curl_slist_free_all(list);
  return cookies;
}

void KORCookieStore::Remove(std::string_view name) {
  std::vector<KORCookie> kept = List();
  std::erase_if(kept, [&](const KORCookie& cookie) { return cookie.name == name; });
  Clear();
  for (const KORCookie& cookie : kept) Import(cookie);
}

std::vector<std::string> KORCookieStore::Names() {
  std::vector<std::string> names;
  for (const auto& cookie : List()) names.push_back(cookie.name);
  return names;
}

std::optional<std::string> KORCookieStore::ValueFor(std::string_view address, std::string_view name) {
  const auto url = KORParseUrl(address);
  if (!url || name.empty()) return std::nullopt;
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  std::optional<KORCookie> best;
  for (auto& cookie : List()) {
    if (cookie.name != name || !KORCookieMatches(cookie, *url, now)) continue;
    // The strict comparison keeps the first of equally long paths. For "/app/x", a cookie with
    // path "/app" (4) beats one with "/" (1).
    if (!best || cookie.path.size() > best->path.size()) best = std::move(cookie);
  }
  if (!best) return std::nullopt;
  return best->value;
}
