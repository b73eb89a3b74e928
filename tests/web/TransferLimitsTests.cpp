// Servers that misbehave at the byte level: a request with a body is sent once, a trickle or an
// endless body ends in bounded time, and what a failed transfer read is not handed out.
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORHttpClient.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "host/web/KORHttpBodySink.h"
#include "tests/support/TestServers.h"
#include "tests/web/WebTestFixture.h"

namespace {

class TransferLimitsTest : public WebTest {};

bool Post(const std::string& address, std::string body) {
  KORHttpClient client(nullptr, 1, 1);
  if (client.OpenRequest("POST", address.c_str(), KORHttpClient::FlagKeepConnection, nullptr) != 0) return false;
  return client.SendRequest(body.data(), body.size()) == 0;
}

TEST_F(TransferLimitsTest, ARequestWithABodyIsSentOnceEvenWhenAKeptConnectionDies) {
  // Answers GETs on a kept-alive connection; reads a POST completely and closes without an answer,
  // as a server does that dies while it stores the upload.
  std::atomic<int> posts{0};
  ScriptedServer server([&](int fd, const std::atomic<bool>&) {
    for (;;) {
      const std::string request = ReadRequest(fd);
      if (request.empty()) return;
      if (request.rfind("POST", 0) == 0) {
        ++posts;
        return;
      }
      if (!WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")) return;
    }
  });
  KORHttpClient warm(nullptr, 1, 1);
  ASSERT_EQ(warm.Get(server.Url("/warm").c_str(), 1, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(Post(server.Url("/api/media/addmedia"), std::string(64u << 10, 'm')));
  EXPECT_EQ(posts.load(), 1) << "the upload was sent twice";
  // The GET did go over a connection that stays for reuse; the POST had its own.
  EXPECT_EQ(server.Connections(), 2);
}

// Sends a valid head announcing a large body, then `chunk` bytes every `pause` until the client
// goes away.
ScriptedServer::Serve Trickle(std::size_t chunk, std::chrono::milliseconds pause) {
  return [=](int fd, const std::atomic<bool>& stop) {
    if (ReadRequest(fd).empty()) return;
    if (!WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n")) return;
    const std::string bytes(chunk, 'x');
    while (!stop && WriteAll(fd, bytes)) std::this_thread::sleep_for(pause);
  };
}

TEST_F(TransferLimitsTest, ATrickleEndsAtTheSpeedFloorAndAFasterOneAtTheDeadline) {
  struct Case {
    const char* label;
    std::size_t chunk;
    std::chrono::milliseconds pause;
  } cases[] = {
      {"2 bytes a second stays under the floor", 2, std::chrono::milliseconds(1000)},
      {"above the floor, the deadline ends it", 4096, std::chrono::milliseconds(10)},
  };
  KORHttpSettingsValues v = KORHttpSettings::Current();
  v.lowSpeedLimitBytesPerSecond = 1000;
  v.lowSpeedTime = std::chrono::seconds(1);
  v.totalTimeout = std::chrono::milliseconds(1500);
  KORHttpSettings::Set(v);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedServer server(Trickle(c.chunk, c.pause));
    const auto start = std::chrono::steady_clock::now();
    KORHttpClient client(nullptr, 1, 1);
    char* body = nullptr;
    int length = 0;
    EXPECT_NE(client.Get(server.Url("/api/index/tk").c_str(), 1, &body, &length, nullptr), 0);
    EXPECT_EQ(body, nullptr) << "a failed transfer hands out nothing";
    EXPECT_FALSE(Post(server.Url("/api/media/addmedia"), "x=1"));
    // Generous: only "bounded" is the point, the figures are settings.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
}

TEST_F(TransferLimitsTest, AnEndlessBodyStopsAtTheLimitKeptOrDiscarded) {
  ScriptedServer server([](int fd, const std::atomic<bool>& stop) {
    if (ReadRequest(fd).empty()) return;
    if (!WriteAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
    const std::string bytes(64u << 10, 'e');
    while (!stop && WriteAll(fd, bytes)) {
    }
  });
  KORHttpSettingsValues v = KORHttpSettings::Current();
  v.maxResponseBytes = 4u << 20;
  KORHttpSettings::Set(v);
  std::vector<KORHttpExchange> seen;
  KORHttpJournal::SetObserver([&](const KORHttpExchange& e) { seen.push_back(e); });
  for (const bool keep : {true, false}) {
    KORHttpClient client(nullptr, 1, 1);
    char* body = nullptr;
    int length = 0;
    EXPECT_NE(client.Get(server.Url("/api/passport/login").c_str(), 1, keep ? &body : nullptr, &length, nullptr), 0);
    EXPECT_EQ(body, nullptr);
  }
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& e : seen) {
    EXPECT_EQ(e.error, "response too large");
    EXPECT_LE(e.bytesReceived, 4u << 20);
  }
}

TEST(HttpBodySink, JoinsChunksExactlyAndKeepsToItsLimit) {
  for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(64u << 10), std::size_t((64u << 10) + 1),
                                 std::size_t(3u << 20) + 7}) {
    SCOPED_TRACE(size);
    std::string expected(size, '\0');
    for (std::size_t i = 0; i < size; ++i) expected[i] = static_cast<char>(i * 7 + i / 251);
    KORHttpBodySink sink(1u << 30, true);
    for (std::size_t at = 0; at < size; at += 10007)
      ASSERT_EQ(sink.Append(expected.data() + at, std::min<std::size_t>(10007, size - at)), KORHttpBodySink::Result::Ok);
    KORHttpBody body;
    ASSERT_TRUE(sink.TakeInto(body));
    ASSERT_EQ(body.Size(), size);
    EXPECT_EQ(std::string(body.Data(), body.Size()), expected);
    EXPECT_EQ(body.Data()[size], '\0');
  }
  KORHttpBodySink limited(100, true);
  EXPECT_EQ(limited.Expect(101), KORHttpBodySink::Result::TooLarge);
  EXPECT_EQ(limited.Append(std::string(100, 'a').data(), 100), KORHttpBodySink::Result::Ok);
  EXPECT_EQ(limited.Append("b", 1), KORHttpBodySink::Result::TooLarge);
  KORHttpBodySink discarding(100, false);
  EXPECT_EQ(discarding.Append(std::string(60, 'a').data(), 60), KORHttpBodySink::Result::Ok);
  EXPECT_EQ(discarding.Append(std::string(60, 'a').data(), 60), KORHttpBodySink::Result::TooLarge);
  KORHttpBody none;
  ASSERT_TRUE(discarding.TakeInto(none));
  EXPECT_EQ(none.Size(), 0u);
}

}  // namespace
