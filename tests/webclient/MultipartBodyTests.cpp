// The multipart body of an upload, byte for byte and as an independent parser reads it.
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LUMPublishCommon/webclient/KORLUMMultipartBody.h"
#include "tests/support/AddressSanitizer.h"
#include "tests/support/ChildTestRun.h"
#include "tests/support/TempDir.h"
#include "tests/webclient/ExpectedMultipart.h"
#include "tests/webclient/MultipartReadBack.h"

namespace {

// Builds upload bodies from temporary files and field lists through KORLUMBuildMultipartBody and
// checks the result in two ways: against an expected byte string and through httplib's parser.
// Build converts the inputs and returns a Built, which the caller must free after a success.
// Further tests cover inputs that must be refused with the outputs untouched, delimiter lines
// hidden in a large file, and building without any thread to start. The last of these caps the
// address space of its process and therefore runs in a child, started by a test of the same name.
const std::string kBoundary = "-----------------------------143161009426147";

// Outcome of one build. The starting values are ones a successful build does not give, so the
// refusal test can tell whether the outputs were written.
struct Built {
  HRESULT hr = E_UNEXPECTED;
  int length = -7;
  char* body = reinterpret_cast<char*>(0x1);  // sentinel: must stay when nothing is handed out
  // Valid only after a success and before Free: with the starting values it would read from the
  // sentinel address. Taking the length instead of looking for a terminator keeps zero bytes
  // inside the file.
  std::string bytes() const { return std::string(body, static_cast<std::size_t>(length)); }
  void Free() {
    // The check of hr keeps the sentinel pointer away from the delete. The pointer is not reset,
    // so call this once per body.
    if (hr >= 0 && body) ::operator delete(body);
  }
};

Built Build(const std::string& path, const Fields& fields) {
  KORListValKORUnicodeString names;
  KORListValKORUnicodeString values;
  // Names and values travel in two lists paired by index, so both must be appended in the same
  // round.
  for (const auto& [name, value] : fields) {
    names.Append(KORUnicodeString(name.c_str()));
    values.Append(KORUnicodeString(value.c_str()));
  }
  Built built;
  built.hr = KORLUMBuildMultipartBody(KORUnicodeString(kBoundary.c_str()), KORUnicodeString(path.c_str()), names,
                                      values, built.length, built.body);
  return built;
}

// One file and its fields, with the file name both as it is on disk and as it is sent. The table
// serves the byte comparison and the parser test alike.
struct BodyCase {
  const char* label;
  std::string fileName;
  std::string fileBytes;
  Fields fields;
  std::string sentFileName;  // as it must appear in the Content-Disposition line
};

std::vector<BodyCase> BodyCases() {
  // The binary content is built with an explicit length because a plain literal would end at its
  // first zero byte. In file and field names a quote, CR and LF become %22, %0D and %0A, so a"b
  // turns into a%22b; field values such as "line1\r\nline2" are sent unchanged.
  return {
      {"plain", "model.kvmd", "solid", {{"community_id", "42"}, {"title", "T"}}, "model.kvmd"},
      {"empty field list", "a.txt", "x", {}, "a.txt"},
      {"non-ASCII file name", "Z\xc3\xbcrich \xe6\xa8\xa1\xe5\x9e\x8b.kvmd", "abc", {{"k", "v"}},
       "Z\xc3\xbcrich \xe6\xa8\xa1\xe5\x9e\x8b.kvmd"},
      {"zero bytes and CR LF inside the file", "bin.dat", std::string("\0\r\n--\r\n\0\xff\r\n", 10),
       {{"description", "line1\r\nline2"}}, "bin.dat"},
      {"quote, CR and LF in the file name", "a\"b\rc\nd.txt", "q", {{"x\"y\r\nz", "v"}}, "a%22b%0Dc%0Ad.txt"},
      {"empty values", "e.txt", "e", {{"title", ""}, {"description", ""}}, "e.txt"},
  };
}

}  // namespace

TEST(MultipartBody, MatchesTheLayoutByteForByte) {
  for (const BodyCase& c : BodyCases()) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string path = dir.write(c.fileName, c.fileBytes);
    Built built = Build(path, c.fields);
    // An assertion, not an expectation: after a failure the body pointer is still the sentinel and
    // must not be read.
    ASSERT_EQ(built.hr, S_OK);
    ASSERT_NE(built.body, nullptr);
    const std::string expected = ExpectedMultipart(kBoundary, c.sentFileName, c.fileBytes, c.fields);
    EXPECT_EQ(built.bytes(), expected);
    EXPECT_EQ(built.length, static_cast<int>(expected.size()));
    // The terminator lies just behind the counted bytes: length equals the expected size and does
    // not include it.
    EXPECT_EQ(built.body[built.length], '\0') << "a zero byte follows the body";
    built.Free();
  }
}

TEST(MultipartBody, ReadsBackThroughHttplibsParser) {
  for (const BodyCase& c : BodyCases()) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    Built built = Build(dir.write(c.fileName, c.fileBytes), c.fields);
    ASSERT_EQ(built.hr, S_OK);
    bool accepted = false;
    const auto parts = ReadBackMultipart(kBoundary, built.bytes(), &accepted);
    // Freed before the assertions, which leave the test at once when they fail; the parts are the
    // reader's own copies.
    built.Free();
    ASSERT_TRUE(accepted);
    // One part per field and one for the file: the plain case has two fields and gives three
    // parts.
    ASSERT_EQ(parts.size(), c.fields.size() + 1);
    const auto file = parts.find("userFile");
    ASSERT_NE(file, parts.end());
    EXPECT_EQ(file->second.filename, c.sentFileName);
    EXPECT_EQ(file->second.content, c.fileBytes);
    EXPECT_EQ(file->second.contentType, "application/octetstream");
    for (const auto& [name, value] : c.fields) {
      // The parser hands names back as they were sent, without undoing the escapes, so the lookup
      // uses the escaped form.
      const std::string sentName = ExpectedDispositionName(name);
      ASSERT_EQ(parts.count(sentName), 1u) << sentName;
      EXPECT_EQ(parts.find(sentName)->second.content, value);
      // A field with a file name would be taken for a second uploaded file.
      EXPECT_EQ(parts.find(sentName)->second.filename, "");
    }
  }
}

TEST(MultipartBody, RefusesWhatItCannotSendWithoutHandingOutABody) {
  TempDir dir;
  const std::string empty = dir.write("empty.kvmd", "");
  const std::string missing = (dir.path() / "missing.kvmd").string();
  // Sparse files: the size is real, no disk or memory is used, and the refusal comes before any read.
  const auto sparse = [&](const char* name, long long size) {
    const std::string path = (dir.path() / name).string();
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return path;
  };
  // One more than INT_MAX, so the size does not even fit the int that reports the length.
  const std::string twoGiB = sparse("two.kvmd", 2147483648LL);
  // Leaves 100 bytes below INT_MAX, less than the part headers and delimiters take, so it is the
  // sum that must be checked and not the file size alone.
  const std::string headAndTailOver = sparse("near.kvmd", INT_MAX - 100LL);  // file fits, body does not
  // Content holding a delimiter line would reach the server as another part (the file cut short).
  const std::string delimiter = "--" + kBoundary;
  const std::string plain = dir.write("plain.kvmd", "solid");
  const std::string fileWithDelimiter = dir.write("inner.kvmd", "head\r\n" + delimiter + "\r\nrest");
  // No line break of its own is needed: the blank line that ends the part's headers comes right
  // before the first byte, so a delimiter there stands at a line start. The same holds for the
  // field value that is nothing but the delimiter.
  const std::string fileStartingWithIt = dir.write("start.kvmd", delimiter + "--\r\n");
  const std::pair<std::string, Fields> cases[] = {
      {empty, {{"community_id", "1"}}},
      {missing, {{"community_id", "1"}}},
      {twoGiB, {{"community_id", "1"}}},
      {headAndTailOver, {{"community_id", "1"}}},
      {dir.str(), {{"community_id", "1"}}},
      {fileWithDelimiter, {{"community_id", "1"}}},
      {fileStartingWithIt, {{"community_id", "1"}}},
      {plain, {{"community_id", "1"}, {"description", "a\r\n" + delimiter + "--\r\nb"}}},
      {plain, {{"title", delimiter}}},
  };
  for (const auto& [path, fields] : cases) {
    // Reads the last field, so each row needs at least one.
    SCOPED_TRACE(path + " " + fields.back().second);
    Built built = Build(path, fields);
    EXPECT_EQ(built.hr, E_FAIL);
    // Both outputs must still hold their starting values: a refusal writes neither length nor
    // pointer.
    EXPECT_EQ(built.length, -7);
    EXPECT_EQ(built.body, reinterpret_cast<char*>(0x1));
  }
  // The boundary's text without a line start of its own is ordinary content.
  Built built = Build(dir.write("near.txt", "x" + delimiter + "\n\r-" + delimiter), {{"title", "x" + delimiter}});
  // In the field an "x" stands before the dashes; in the file the line break is reversed to LF CR
  // and followed by one more dash. Neither gives CR LF directly before the delimiter.
  EXPECT_EQ(built.hr, S_OK);
  built.Free();
}

TEST(MultipartBody, SearchesALargeFileWholeForDelimiterLines) {
  // Large enough to be searched in slices; the delimiter sits across the middle, where a slice
  // boundary falls for any even number of slices.
  TempDir dir;
  const std::string line = "\r\n--" + kBoundary;
  // 24 MiB, or 25165824 bytes.
  std::string content(24u << 20, 'a');
  content.replace(content.size() / 2 - line.size() / 2, line.size(), line);
  EXPECT_EQ(Build(dir.write("inner.kvmd", content), {{"title", ""}}).hr, E_FAIL);
  // Flipping the lowest bit turns the closing 7 into a 6. Length and position stay the same, so
  // only a full comparison tells this content from the refused one.
  content[content.size() / 2 + line.size() / 2 - 1] ^= 1;  // the last digit changed: plain content
  Built built = Build(dir.write("near.kvmd", content), {{"title", ""}});
  ASSERT_EQ(built.hr, S_OK);
  EXPECT_EQ(built.bytes(), ExpectedMultipart(kBoundary, "near.kvmd", content, {{"title", ""}}));
  built.Free();
}

// Run in a child process: with its address space capped just above what the body needs, no
// thread stack can be had, so the parallel read and search must do their slices on this thread.
TEST(MultipartBodyChild, IsBuiltWhenNoThreadCanBeStarted) {
  if (!InTestChild()) GTEST_SKIP() << "runs in a child process of MultipartBody";
  TempDir dir;
  const std::string line = "\r\n--" + kBoundary;
  std::string content(24u << 20, 'a');
  const std::string plain = dir.write("plain.kvmd", content);
  content.replace(content.size() / 2, line.size(), line);
  const std::string inner = dir.write("inner.kvmd", content);
  // Built before the cap is set, since a second block of this size would not fit beside the body
  // afterwards.
  const std::string expected = ExpectedMultipart(kBoundary, "plain.kvmd", std::string(24u << 20, 'a'), {{"title", ""}});
  content.clear();
  // Gives the buffer back before the mapped size is read, so that the cap is reckoned from what
  // remains in use.
  content.shrink_to_fit();

  long mappedKiB = 0;
  std::ifstream status("/proc/self/status");
  // Reads word by word; the word after "VmSize:" is the number in KiB. If the key is not found the
  // value stays 0 and the next assertion ends the test.
  for (std::string key; status >> key;)
    if (key == "VmSize:") status >> mappedKiB;
  ASSERT_GT(mappedKiB, 0);
  // Room for the body and small allocations, not for a thread's stack beside the body.
  pthread_attr_t defaults;
  std::size_t stackSize = 0;
  ASSERT_EQ(::pthread_getattr_default_np(&defaults), 0);
  ASSERT_EQ(::pthread_attr_getstacksize(&defaults, &stackSize), 0);
  ::pthread_attr_destroy(&defaults);
  // 24 MiB of file content plus 1 MiB for headers, delimiters and other small needs.
  constexpr std::size_t kBodyRoom = (24u << 20) + (1u << 20);
  // With an 8 MiB default stack, the smaller of 3 MiB and 4 MiB is added: 28 MiB of room in all,
  // and about 3 MiB beside the body, too little for a stack. With a 2 MiB stack 1 MiB is added,
  // again less than a stack.
  const rlim_t cap = (static_cast<rlim_t>(mappedKiB) << 10) + kBodyRoom + std::min<std::size_t>(3u << 20, stackSize / 2);
  // The hard limit is lowered too, which an ordinary process cannot raise again. The cap thus
  // stays for the rest of the process, hence the child.
  const rlimit limit{cap, cap};
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
  {
    // Proves both halves of the setup: a block of the body's size can be had, and while it is held
    // no thread starts. The scope frees it before the real build needs the room.
    std::unique_ptr<char[]> asBigAsTheBody(new (std::nothrow) char[kBodyRoom]);
    ASSERT_NE(asBigAsTheBody, nullptr);
    EXPECT_THROW(std::thread([] {}).join(), std::system_error) << "a thread could still be started";
  }

  Built built = Build(plain, {{"title", ""}});
  ASSERT_EQ(built.hr, S_OK);
  ASSERT_NE(built.body, nullptr);
  // Compared through a view because a copy of the body might not fit under the cap; a plain truth
  // check also avoids printing 24 MiB on failure.
  EXPECT_TRUE(std::string_view(built.body, static_cast<std::size_t>(built.length)) == expected);
  built.Free();
  // The search must still find the delimiter when all slices are done on the calling thread.
  EXPECT_EQ(Build(inner, {{"title", ""}}).hr, E_FAIL);
}

TEST(MultipartBody, IsBuiltWhenNoThreadCanBeStarted) {
  if (kAddressSanitizerBuild) GTEST_SKIP() << "the address sanitizer needs an address space without a cap";
  const ChildResult child = RunTestInChild("MultipartBodyChild.IsBuiltWhenNoThreadCanBeStarted");
  EXPECT_EQ(child.exitStatus, 0) << child.output;
  // The exit status alone is not enough: a child that skipped its test or matched none also exits
  // with 0.
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}
