// The reading of an answer's lines as libcurl hands them to the client, one call per line.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/web/KORHttpAnswerReader.h"

namespace {

// What is left after feeding lines to a reader: the parsed response, whether all lines were
// accepted, and whether a refusal was due to size.
struct Read {
  KORHttpResponse response;
  bool taken = true;
  bool tooLarge = false;
};

Read ReadLines(const std::vector<std::string>& lines, std::uint64_t maxBytes = 1000) {
  Read read;
  KORHttpAnswerReader reader(read.response, maxBytes, true);
  // The && stops feeding after the first refused line, just as a transfer would end there.
  for (const auto& line : lines) read.taken = read.taken && reader.OnHeaderLine(line);
  read.tooLarge = reader.TooLarge();
  return read;
}

// An interim 100 block comes first, so a malformed status line must reset the code to 0 and not
// leave 100 standing. The text is still read: "2000 OK" gives status 0 and "OK".
TEST(HttpAnswerReader, StatusCodeIsThreeDigitsStandingAlone) {
  struct Case {
    const char* line;
    long status;
    const char* text;
  } cases[] = {{"HTTP/1.1 200 OK\r\n", 200, "OK"},         {"HTTP/1.1 204 No  Content\n", 204, "No  Content"},
               {"HTTP/1.1 302\r\n", 302, ""},              {"HTTP/1.1 2000 OK\r\n", 0, "OK"},
               {"HTTP/1.1 -20 OK\r\n", 0, "OK"},           {"HTTP/1.1 +20 OK\r\n", 0, "OK"},
               {"HTTP/1.1 20\r\n", 0, ""}};
  for (const Case& c : cases) {
    const Read read = ReadLines({"HTTP/1.1 100 Continue\r\n", "\r\n", c.line});
    EXPECT_EQ(read.response.status, c.status) << c.line;
    EXPECT_EQ(read.response.statusText, c.text) << c.line;
  }
}

// A folded line joins with one space in place of its own leading blanks: "b" and "\tc " become "b
// c". After an empty value no space is added, hence "tok-1". Names that differ in case stay
// separate entries in order of arrival.
TEST(HttpAnswerReader, FoldedLinesContinueTheValueAfterOneSpace) {
  const Read read = ReadLines({"HTTP/1.1 200 OK\r\n", "X-QOLO:\r\n", "  tok-1\r\n", "A: b\n", "\tc \r\n", "a: second\r\n"});
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& h : read.response.headers) fields.emplace_back(h.name, h.value);
  const std::vector<std::pair<std::string, std::string>> expected = {{"X-QOLO", "tok-1"}, {"A", "b c"}, {"a", "second"}};
  EXPECT_EQ(fields, expected);
}

// The limit is 1000 bytes and is itself allowed; 1001 is not. The long row of nines does not fit
// into 64 bits and must count as too large instead of wrapping. "-1" is not made of digits, so it
// does not lead to a refusal.
TEST(HttpAnswerReader, OnlyADigitContentLengthBeyondTheLimitIsRefused) {
  EXPECT_TRUE(ReadLines({"HTTP/1.1 200 OK\r\n", "Content-Length: 1000\r\n"}).taken);
  EXPECT_TRUE(ReadLines({"HTTP/1.1 200 OK\r\n", "Content-Length: -1\r\n"}).taken);
  for (const char* length : {"Content-Length: 1001\r\n", "Content-Length: 99999999999999999999999\r\n"}) {
    const Read read = ReadLines({"HTTP/1.1 200 OK\r\n", length});
    EXPECT_FALSE(read.taken) << length;
    EXPECT_TRUE(read.tooLarge) << length;
  }
}

}  // namespace
