/*
 * Checks which cookies the store hands out for an address, how it takes them in, and that HTTP
 * clients share them. Cookies enter either through KORCookieStore::Import or through a Set-Cookie
 * line answered to a KORHttpClient. They are read back with KORSysGetCookie, with the store's own
 * listing, or by a server that echoes the Cookie header it received. The tests therefore work on
 * state held outside the test objects, and the order of imports, requests and lookups within a
 * test matters.
 */
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORHttpClient.h>
#include <LUMPublishCommon/platform/KORSysGetCookie.h>

#include <ctime>
#include <optional>
#include <string>

#include "host/web/KORCookieStore.h"
#include "tests/support/TestServers.h"
#include "tests/web/WebTestFixture.h"

namespace {

// Turns the C-style result into an optional and checks that both signals agree: a null value must
// come with a nonzero result, a non-null value with 0.
std::optional<std::string> Cookie(const std::string& address, const char* name) {
  // Starts as a non-null junk pointer, so a call that reports "none" has to write null itself. If
  // it left the pointer alone, the null check would not catch it and the string would be built
  // from address 1.
  char* value = reinterpret_cast<char*>(1);
  const int result = KORSysGetCookie(address.c_str(), name, &value, 0);
  if (!value) {
    EXPECT_NE(result, 0);
    return std::nullopt;
  }
  EXPECT_EQ(result, 0);
  std::string text(value);
  // The caller owns the returned text and releases it with delete[], unlike the bodies of
  // KORHttpClient, which go to ::operator delete.
  delete[] value;
  return text;
}

// The defaults give a host-only cookie for the whole site, sent over http too. An expires of 0
// does not count as a time in the past: cookies made with it are still answered below.
KORCookie Make(const char* name, const char* value, const char* domain, bool subdomains = false,
               const char* path = "/", bool secure = false, std::int64_t expires = 0) {
  KORCookie c;
  c.name = name;
  c.value = value;
  c.domain = domain;
  c.includeSubdomains = subdomains;
  c.path = path;
  c.secure = secure;
  c.expires = expires;
  return c;
}

class CookieTest : public WebTest {};

TEST_F(CookieTest, AnswersTheCookieABrowserWouldSend) {
  const std::int64_t now = std::time(nullptr);
  // Importing "old" succeeds although it expired ten seconds ago; expiry shows at lookup. The two
  // "multi" cookies differ in path alone and must both be kept, so that /cas/login gets "deep",
  // the longer path, and /other gets "root".
  for (const KORCookie& c : {Make("host", "h", "example.test"), Make("dom", "d", "example.test", true),
                             Make("cas", "c", "example.test", false, "/cas/"), Make("sec", "s", "example.test", false, "/", true),
                             Make("old", "o", "example.test", false, "/", false, now - 10),
                             Make("fresh", "f", "example.test", false, "/", false, now + 3600),
                             Make("multi", "root", "example.test"), Make("multi", "deep", "example.test", false, "/cas/"),
                             Make("ip", "i", "127.0.0.1", true)})
    ASSERT_TRUE(KORCookieStore::Import(c)) << c.name;

  // The near misses matter most: badexample.test ends in the domain's text without being a
  // subdomain, and neither /cas nor /cassette lies under the path /cas/.
  const struct {
    const char* address;
    const char* name;
    const char* expected;  // null: none
  } cases[] = {
      {"http://example.test/", "host", "h"},
      {"http://sub.example.test/", "host", nullptr},  // host-only
      {"http://sub.example.test/x", "dom", "d"},
      {"http://EXAMPLE.test/", "dom", "d"},
      {"http://badexample.test/", "dom", nullptr},
      {"http://example.test/cas/login?service=x", "cas", "c"},
      {"http://example.test/cas/", "cas", "c"},
      {"http://example.test/cas", "cas", nullptr},
      {"http://example.test/cassette", "cas", nullptr},
      {"http://example.test/", "sec", nullptr},
      {"https://example.test/", "sec", "s"},
      {"http://example.test/", "old", nullptr},
      {"http://example.test/", "fresh", "f"},
      {"http://example.test/cas/login", "multi", "deep"},
      {"http://example.test/other", "multi", "root"},
      {"http://127.0.0.1:9/", "ip", "i"},
      {"http://127.0.0.2:9/", "ip", nullptr},
      {"http://example.test/", "missing", nullptr},
      {"ftp://example.test/", "host", nullptr},
      {"not an address", "host", nullptr},
  };
  for (const auto& c : cases) {
    const auto value = Cookie(c.address, c.name);
    if (c.expected) EXPECT_EQ(value, std::optional<std::string>(c.expected)) << c.address << ' ' << c.name;
    else EXPECT_EQ(value, std::nullopt) << c.address << ' ' << c.name;
  }
}

TEST_F(CookieTest, StoreImportsListsAndClears) {
  EXPECT_FALSE(KORCookieStore::Import(Make("", "v", "example.test")));
  EXPECT_FALSE(KORCookieStore::Import(Make("n", "v\tw", "example.test")));
  EXPECT_FALSE(KORCookieStore::Import(Make("n", "v\n", "example.test")));
  EXPECT_FALSE(KORCookieStore::Import(Make("n", "v", "")));
  // Written as a line, this name would read as an HttpOnly cookie of another host.
  EXPECT_FALSE(KORCookieStore::Import(Make("n", "v", "#HttpOnly_example.test")));
  // A refused import must leave nothing behind, so the list is still empty after the five
  // refusals.
  EXPECT_TRUE(KORCookieStore::List().empty());
  ASSERT_TRUE(KORCookieStore::Import(Make("CASTGC", "TGT-1-secret", "127.0.0.1", false, "/cas/")));
  // Same name, domain and path as the line before, so the value is overwritten and the list keeps
  // one entry.
  ASSERT_TRUE(KORCookieStore::Import(Make("CASTGC", "TGT-2-secret", "127.0.0.1", false, "/cas/")));  // replaces
  const auto cookies = KORCookieStore::List();
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].value, "TGT-2-secret");
  EXPECT_EQ(cookies[0].path, "/cas/");
  EXPECT_FALSE(cookies[0].includeSubdomains);
  EXPECT_EQ(KORCookieStore::Names(), std::vector<std::string>{"CASTGC"});
  KORCookieStore::Clear();
  EXPECT_TRUE(KORCookieStore::List().empty());
  // The lookup by address must see the clearing too, not just the list.
  EXPECT_EQ(Cookie("http://127.0.0.1/cas/login", "CASTGC"), std::nullopt);
}

TEST_F(CookieTest, ServerCookiesAreSharedByEveryClient) {
  LoopbackHttpServer server;
  server.server().Get("/app/set", [](const httplib::Request&, httplib::Response& r) {
    r.set_header("Set-Cookie", "S=abc; Path=/app");
    r.set_content("set", "text/plain");
  });
  server.server().Get("/app/gone", [](const httplib::Request&, httplib::Response& r) {
    // An answer with Max-Age=0 removes the cookie. It has to repeat Path=/app, since name, domain
    // and path together identify which cookie is meant.
    r.set_header("Set-Cookie", "S=; Path=/app; Max-Age=0");
    r.set_content("gone", "text/plain");
  });
  server.server().Get("/app/echo", [](const httplib::Request& q, httplib::Response& r) {
    r.set_content(q.get_header_value("Cookie"), "text/plain");
  });
  server.Start();

  // A new client is built for each call, so a cookie set by one request and sent by the next can
  // only have travelled through shared storage.
  auto get = [&](const char* path) {
    KORHttpClient client(nullptr, 1, 1);
    char* body = nullptr;
    int length = 0;
    EXPECT_EQ(client.Get(server.Url(path).c_str(), 1, &body, &length, nullptr), 0);
    // The body may be null when the answer is empty, hence the fallback to an empty literal with
    // length 0.
    std::string text(body ? body : "", static_cast<std::size_t>(length));
    ::operator delete(body);
    return text;
  };
  get("/app/set");
  EXPECT_EQ(get("/app/echo"), "S=abc");
  EXPECT_EQ(Cookie(server.Url("/app/x"), "S"), std::optional<std::string>("abc"));
  EXPECT_EQ(Cookie(server.Url("/other"), "S"), std::nullopt);
  // Same port and path but another loopback address: the cookie belongs to the host that set it.
  EXPECT_EQ(Cookie("http://127.0.0.2:" + std::to_string(server.Port()) + "/app/x", "S"), std::nullopt);
  get("/app/gone");
  EXPECT_EQ(get("/app/echo"), "");
  EXPECT_EQ(Cookie(server.Url("/app/x"), "S"), std::nullopt);
}

}  // namespace
