// How korhost reads the CAS address out of a community's login redirect: as the URL standard
// reads an address, never by searching its text.
#include <gtest/gtest.h>

#include "host/app/flows/KorhostCasAddress.h"

namespace {

struct Case {
  const char* page;  // where the community's login redirect ended
  const char* cas;   // the CAS address taken; "" for none
  const char* host;
  bool otherHost;
  const char* refusal;  // a part of the refusal; "" for none
};

TEST(KorhostCasAddress, OnlyAPathEndingInCasLoginNamesTheCasServer) {
  const std::string community = "http://127.0.0.2:8080/";
  const Case cases[] = {
      {"http://127.0.0.1:8081/cas/login?service=http%3A%2F%2F127.0.0.2%3A8080%2Fapi%2Fpassport%2Flogin",
       "http://127.0.0.1:8081/", "127.0.0.1:8081", true, ""},
      {"https://sso.example/auth/cas/login?service=x#top", "https://sso.example/auth/", "sso.example", true, ""},
      {"http://127.0.0.2:8081/cas/login", "http://127.0.0.2:8081/", "127.0.0.2:8081", false, ""},
      {"HTTP://SSO.Example:80/cas/login", "http://sso.example/", "sso.example", true, ""},
      // "cas/login" elsewhere than at the end of the path is no CAS login page.
      {"http://127.0.0.9/collect?next=cas/login", "", "", false, ""},
      {"http://127.0.0.9/cas/login/extra", "", "", false, ""},
      {"http://127.0.0.9/mycas/login", "", "", false, ""},
      {"http://127.0.0.9/?x=/cas/login", "", "", false, ""},
      {"http://127.0.0.9/#/cas/login", "", "", false, ""},
      // User information before the host: the host a person reads first is not where it goes.
      {"http://127.0.0.2:8080@127.0.0.9:9/cas/login", "", "", false, "with a user name before the host (http://...@127.0.0.9:9/)"},
      {"http://***@127.0.0.9/cas/login", "", "", false, "with a user name before the host"},
      {"http://a:b@127.0.0.9/cas/login", "", "", false, "with a user name before the host"},
      // The community's own login page; no page at all; not the web.
      {"http://127.0.0.2:8080/cas/login", "", "", false, ""},
      {"", "", "", false, ""},
      {"ftp://127.0.0.9/cas/login", "", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const KorhostCasAddress found = KorhostReadCasAddress(community, c.page);
    EXPECT_EQ(found.cas, c.cas);
    EXPECT_EQ(found.host, c.host);
    EXPECT_EQ(found.otherHost, c.otherHost);
    if (*c.refusal) {
      EXPECT_NE(found.refusal.find(c.refusal), std::string::npos) << found.refusal;
    } else {
      EXPECT_EQ(found.refusal, "");
    }
  }
}

}  // namespace
