#include "host/app/flows/KorhostCasDiscovery.h"

#include <LUMPublishCommon/platform/KORHttpClient.h>

#include "host/web/KORUrl.h"

std::optional<std::string> KorhostFindCas(KorhostJournal& journal, const std::string& community) {
  const std::string address = community + (community.ends_with('/') ? "" : "/") + "api/passport/login";
  const size_t mark = journal.Exchanges().size();
  {
    KORHttpClient client(nullptr, 1, 1);
    int length = 0;
    int extra = 0;
    client.Get(address.c_str(), 1, nullptr, &length, &extra);  // no body wanted, none stored
  }
  if (journal.Exchanges().size() <= mark) return std::nullopt;
  // The masked address keeps scheme, host, port and path: only query values are hidden.
  const std::string last = journal.Exchanges().back().finalAddress;
  journal.Forget(mark);
  const size_t login = last.find("cas/login");
  const auto asked = KORParseUrl(address);
  const auto found = KORParseUrl(last);
  // A login page of the community itself is no CAS server of its own.
  if (login == std::string::npos || !asked || !found || KORSameOrigin(*asked, *found)) return std::nullopt;
  return last.substr(0, login);
}
