// The recording: every request of both roles with its head exactly as sent and its body.
#include <gtest/gtest.h>

#include <optional>

#include "devserver/RequestHead.h"
#include "tests/devserver/DevServerFixture.h"
#include "tests/devserver/RawHttp.h"

namespace devserver_test {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Writes the Host line first and then the headers in the order given, closed by the blank line.
// The tests compare this text byte for byte with rawHead, so an expected header list is the given
// one with Host put in front.
std::string head(const std::string& host, const std::string& target, const Headers& headers) {
  std::string text = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
  for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
  return text + "\r\n";
}

TEST_F(DevServerTest, RecordsHeadersInArrivalOrderAndBodiesPerRequest) {
  const std::string host = server->communityUrl().substr(7, server->communityUrl().size() - 8);
  const std::string body1 = "community_id=1001&title=a%20b+c&id_media=7\r\n";
  // The length 11 (five control bytes and "binary") has to be given, since a string made from the
  // bare literal would end at the leading NUL. The blank line inside the body must not be taken
  // for the end of a head.
  const std::string body2 = std::string("\0\r\n\r\nbinary", 11);
  const Headers headers1 = {{"X_QOLO", "tok"}, {"Cache-control", "no-cache"},
                            {"Accept", "application/json;charset=UTF-8"},
                            {"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"},
                            {"Content-Length", std::to_string(body1.size())}};
  // Names out of alphabetical order, doubled spaces and an empty value show any sorting or tidying
  // of headers. "Connection: close" belongs on the last request: rawExchange reads until the
  // server closes.
  const Headers headers2 = {{"Zulu", "last  in  the  alphabet"}, {"Alpha", ""},
                            {"Content-Length", std::to_string(body2.size())}, {"Connection", "close"}};
  const std::string head1 = head(host, "/api/media/editmedia?probe=1&x=%41", headers1);
  const std::string head2 = head(host, "/api/index/tk", headers2);
  // Both requests on one connection, sent at once.
  std::string answer = rawExchange(server->communityUrl(), head1 + body1 + head2 + body2);
  // rfind from position 0 is a prefix test. The string holds whatever came back on the connection,
  // so this looks only at the start of the first answer.
  EXPECT_EQ(answer.rfind("HTTP/1.1 ", 0), 0u);

  auto recorded = server->requests();
  ASSERT_EQ(recorded.size(), 2u);
  const auto& first = recorded[0];
  EXPECT_EQ(first.role, "community");
  EXPECT_EQ(first.method, "POST");
  // The target keeps its query and the undecoded %41, while the path stops before the question
  // mark.
  EXPECT_EQ(first.target, "/api/media/editmedia?probe=1&x=%41");
  EXPECT_EQ(first.path, "/api/media/editmedia");
  Headers expected1 = headers1;
  expected1.insert(expected1.begin(), {"Host", host});
  EXPECT_EQ(first.headers, expected1);
  EXPECT_EQ(first.rawHead, head1);
  EXPECT_EQ(first.body, body1);
  EXPECT_EQ(first.bodySize, body1.size());

  const auto& second = recorded[1];
  Headers expected2 = headers2;
  expected2.insert(expected2.begin(), {"Host", host});
  EXPECT_EQ(second.headers, expected2);
  EXPECT_EQ(second.rawHead, head2);
  EXPECT_EQ(second.body, body2);
  // Counting goes by path without the query: the editmedia request was sent with "?probe=1&x=%41"
  // and still counts under its bare path.
  EXPECT_EQ(server->countRequests("/api/index/tk"), 1u);
  EXPECT_EQ(server->countRequests("/api/media/editmedia"), 1u);

  server->clearRequests();
  EXPECT_TRUE(server->requests().empty());
}

TEST(DevServerRecording, BodiesBeyondTheLimitKeepOnlyTheirSize) {
  devserver::Options options = testOptions();
  // Three requests go out below against room for two, so the login is dropped and the logout
  // becomes recorded[0].
  options.recordBodyLimit = 10;
  options.recordMaxRequests = 2;
  devserver::DevServer server(options);
  CurlSession client;
  const std::string body(1000, 'b');
  client.postBody(server.casUrl() + "cas/login", body, {"Content-Type: text/plain"});
  client.get(server.casUrl() + "cas/logout");
  client.get(server.communityUrl() + "api/index/tk");
  auto recorded = server.requests();
  ASSERT_EQ(recorded.size(), 2u) << "the oldest request made room";
  EXPECT_EQ(recorded[0].role, "cas");
  EXPECT_EQ(recorded[0].path, "/cas/logout");
  EXPECT_EQ(recorded[1].role, "community");
  // The count covers only requests still held, so a dropped one counts as never received.
  EXPECT_EQ(server.countRequests("/cas/login"), 0u);

  // An emptied recording puts the repeated login at index 0, where its body can be checked without
  // the room limit interfering.
  server.clearRequests();
  client.postBody(server.casUrl() + "cas/login", body, {"Content-Type: text/plain"});
  recorded = server.requests();
  ASSERT_EQ(recorded.size(), 1u);
  // Of the 1000 bytes sent the first 10 are kept, while bodySize still tells 1000.
  EXPECT_EQ(recorded[0].body, body.substr(0, 10));
  EXPECT_EQ(recorded[0].bodySize, body.size());
}

// No value means a length that cannot be used, and 0 means that no body was announced.
// 18446744073709551615 is the largest 64-bit number and passes; one more no longer fits and gives
// no value instead of wrapping to 0. Signs, inner spaces and a vertical tab are refused, although
// common number parsers accept some of them.
TEST(DevServerRecording, ABodyLengthCountsOnlyAsDigitsThatFit) {
  struct Case {
    std::string field;
    std::optional<uint64_t> length;
  } cases[] = {{"Content-Length: 12", 12},
               {"Content-Length: 0012", 12},
               {"Content-Length: 18446744073709551615", UINT64_MAX},
               {"Content-Length: 18446744073709551616", std::nullopt},
               {"Content-Length: -1", std::nullopt},
               {"Content-Length: +5", std::nullopt},
               {"Content-Length: \v5", std::nullopt},
               {"Content-Length: 5 5", std::nullopt},
               {"Transfer-Encoding: chunked", std::nullopt},
               {"X-Other: 1", 0},
               {std::string("Content-Length\0x: 5", 19), 0}};
  for (const Case& c : cases) {
    // The last case has a NUL inside the field name (14 + 1 + 4 = 19 bytes). The name is compared
    // in full, so it is another header and the length is 0; a comparison ending at the NUL would
    // have read 5.
    const devserver::RecordedRequest head =
        devserver::parseRequestHead("cas", "POST /cas/login HTTP/1.1\r\n" + c.field + "\r\n\r\n");
    EXPECT_EQ(devserver::announcedBodyLength(head), c.length) << c.field;
  }
}

// A page of another site that a browser reaches through a name rebound to loopback carries that
// name in its Host header: both roles answer only requests that name their own address and port.
TEST_F(DevServerTest, AnswersOnlyRequestsForItsOwnAddress) {
  for (const auto& [url, path] : {std::pair{server->communityUrl(), std::string("/media")},
                                  std::pair{server->casUrl(), std::string("/cas/login")}}) {
    const std::string self = url.substr(7, url.size() - 8);  // "host:port"
    const std::string host = self.substr(0, self.find(':'));
    // path and url are captured by copies of their own because lambdas cannot capture structured
    // bindings before C++20. Without a value no Host line is sent; a value containing a line break
    // and "Host: " adds a second one.
    const auto statusFor = [&, path = path, url = url](const std::optional<std::string>& hostHeader) {
      const std::string answer = rawExchange(url, "GET " + path + " HTTP/1.1\r\n" +
                                                      (hostHeader ? "Host: " + *hostHeader + "\r\n" : "") +
                                                      "Connection: close\r\n\r\n");
      // Keeps the status line only. An answer without a line break is returned whole, so an empty
      // one fails the comparison.
      return answer.substr(0, answer.find("\r\n"));
    };
    EXPECT_EQ(statusFor(self), "HTTP/1.1 200 OK") << url;
    // Two names, the good one first or last: which one was meant is nobody's guess.
    EXPECT_EQ(statusFor(self + "\r\nHost: rebound.example"), "HTTP/1.1 400 Bad Request") << url;
    EXPECT_EQ(statusFor("rebound.example\r\nHost: " + self), "HTTP/1.1 400 Bad Request") << url;
    // Even two equal Host lines are refused: the number of lines decides before their content
    // does.
    EXPECT_EQ(statusFor(self + "\r\nHost: " + self), "HTTP/1.1 400 Bad Request") << url;
    // In order: a foreign name with the right port, the right host without a port, the right host
    // with port 1, no Host at all, and the right address with a suffix, which a mere prefix
    // comparison would let through. A missing Host gets 421 like a wrong one, not the 400 of a
    // doubled one.
    for (const std::optional<std::string>& other :
         {std::optional<std::string>("rebound.example:" + self.substr(self.find(':') + 1)),
          std::optional<std::string>(host), std::optional<std::string>(host + ":1"), std::optional<std::string>(),
          std::optional<std::string>(self + ".rebound.example")})
      EXPECT_EQ(statusFor(other), "HTTP/1.1 421 Misdirected Request") << url << " Host " << other.value_or("(none)");
  }
}

}  // namespace
}  // namespace devserver_test
