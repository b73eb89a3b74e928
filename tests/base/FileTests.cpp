/*
 * Exercises the host's environment and file functions against the real process environment and
 * real files. The file tests work in a TempDir, prepare their input with its write method or with
 * direct system calls, and then compare what the host functions answer with what is on disk. The
 * handle tests follow one order: KORFOpen fills the handle, reads continue from the position the
 * previous one left, and KORFClose ends its use.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>
#include <LUMPublishCommon/platform/KORSysFiles.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

TEST(Environment, GetPutAndProcessId) {
  // The null check that follows needs the variable to be absent, whatever environment the test
  // program was started with.
  ScopedEnv clean("KOR_TEST_VAR", std::nullopt);
  EXPECT_EQ(KORGetEnv("KOR_TEST_VAR"), nullptr);
  EXPECT_EQ(KORPutEnv("KOR_TEST_VAR=1"), 0);
  EXPECT_STREQ(KORGetEnv("KOR_TEST_VAR"), "1");
  // An assignment with nothing after the '=' sets an empty value: the variable then reads as ""
  // and not as null.
  EXPECT_EQ(KORPutEnv("KOR_TEST_VAR="), 0);
  EXPECT_STREQ(KORGetEnv("KOR_TEST_VAR"), "");
  EXPECT_EQ(KORPutEnv("no-equals"), -1);
  EXPECT_EQ(KORPutEnv("=x"), -1);
  EXPECT_EQ(KORGetProcessId(), static_cast<int>(::getpid()));
}

TEST(Files, MakePathAndSplitPath) {
  struct Case {
    const char* dir;
    const char* file;
    const char* joined;
  };
  // The cases cover a plain join, a directory that already ends in a separator, which must not be
  // doubled, and an empty directory, which must not put a separator before the name.
  for (const Case& c : {Case{"/tmp/x", "Product.kvmd", "/tmp/x/Product.kvmd"}, Case{"/tmp/x/", "a", "/tmp/x/a"},
                        Case{"", "Product.kvmd", "Product.kvmd"}}) {
    KORUnicodeString* path = nullptr;
    KORMakePath(c.dir, c.file, &path);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path->ConvertToChar(), c.joined);
    // KORMakePath hands over a string made with new, so each round of the loop frees its own.
    delete path;
  }
  KORUnicodeString dir, name;
  KORSplitPath("/data/models/Größe.kvmd", dir, name);
  EXPECT_STREQ(dir.ConvertToChar(), "/data/models");
  EXPECT_STREQ(name.ConvertToChar(), "Größe.kvmd");
  // Both strings still hold the previous result, so this also checks that a path without separator
  // clears the old directory.
  KORSplitPath("plain.txt", dir, name);
  EXPECT_STREQ(dir.ConvertToChar(), "");
  EXPECT_STREQ(name.ConvertToChar(), "plain.txt");
}

TEST(Files, AccessInfoReadAndDelete) {
  TempDir dir;
  // The explicit length of 6 is needed because the text holds a zero byte; built from the bare
  // literal it would end after "a". The zero and the "\r\n" pair show that reading neither stops
  // at a terminator nor converts line ends.
  const std::string bytes("a\0b\r\nc", 6);
  const std::string file = dir.write("f.bin", bytes);
  EXPECT_EQ(KORFileAccess(KORUnicodeString(file.c_str()), 0, 0), 0);
  EXPECT_GE(KORFileAccess(file.c_str(), 4), 0);
  EXPECT_LT(KORFileAccess(dir.str().c_str(), 4), 0) << "a directory is not a readable file";
  EXPECT_LT(KORFileAccess((dir.str() + "/missing").c_str(), 4), 0);

  KORFileInfo info;
  ASSERT_EQ(KORGetFileInfo(file.c_str(), &info), S_OK);
  EXPECT_EQ(info.Size, 6u);

  KORFileHandle h = nullptr;
  ASSERT_EQ(KORFOpen(file.c_str(), "rb", &h), S_OK);
  std::uint64_t size = 0;
  ASSERT_EQ(KORFSize(h, &size), S_OK);
  std::string read(size, '\0');
  std::size_t count = 0;
  ASSERT_EQ(KORFRead(h, read.data(), read.size(), &count), S_OK);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(KORFClose(h), S_OK);

  EXPECT_EQ(KORDeleteFile(KORUnicodeString(file.c_str())), 0);
  // The file is already gone, so a second deletion has to report failure.
  EXPECT_NE(KORDeleteFile(KORUnicodeString(file.c_str())), 0);
  EXPECT_NE(KORFOpen(file.c_str(), "rb", &h), S_OK);
}

TEST(Files, WritersDoNotFollowSymbolicLinks) {
  TempDir dir;
  const std::string victim = dir.write("victim.txt", "keep");
  const std::string link = (dir.path() / "link.kvmd").string();
  std::filesystem::create_symlink(victim, link);
  KORFileHandle h = nullptr;
  EXPECT_NE(KORFOpen(link.c_str(), "wb", &h), S_OK);
  // Reads the link's target directly: a refused open must also leave the target untouched, neither
  // emptied nor replaced.
  std::ifstream in(victim);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "keep");

  EXPECT_NE(KORCopyFile(victim.c_str(), link.c_str()), S_OK);
  const std::string copy = (dir.path() / "copy.txt").string();
  EXPECT_EQ(KORCopyFile(victim.c_str(), copy.c_str()), S_OK);
  EXPECT_EQ(std::filesystem::file_size(copy), 4u);
}

// What the host writes for a share (the exported model, a document's copy) is the person's alone,
// whatever the umask, also when it replaces an older file that others could read.
TEST(Files, WrittenFilesAreForTheOwnerOnly) {
  TempDir dir;
  // Answers the permission bits, or 07777 when stat fails, so a missing file can never pass for
  // one with mode 0600.
  const auto modeOf = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777u;
  };
  const std::string source = dir.write("manual.pdf", "%PDF");
  const std::string fresh = (dir.path() / "Product.kvmd").string();
  KORFileHandle h = nullptr;
  ASSERT_EQ(KORFOpen(fresh.c_str(), "wb", &h), S_OK);
  ASSERT_EQ(KORFClose(h), S_OK);
  EXPECT_EQ(modeOf(fresh), 0600u);

  const std::string older = dir.write("older.kvmd", "old");
  // Sets 0644 explicitly, so that the older file is readable by others whatever the umask gave it.
  // Opening it with "wb" then has to narrow the mode and not merely keep it.
  ASSERT_EQ(::chmod(older.c_str(), 0644), 0);
  ASSERT_EQ(KORFOpen(older.c_str(), "wb", &h), S_OK);
  ASSERT_EQ(KORFClose(h), S_OK);
  EXPECT_EQ(modeOf(older), 0600u);

  const std::string copy = (dir.path() / "copy.pdf").string();
  ASSERT_EQ(KORCopyFile(source.c_str(), copy.c_str()), S_OK);
  EXPECT_EQ(modeOf(copy), 0600u);
}

TEST(Files, LargeReadsReturnTheFileBytesInOrderAndKeepThePosition) {
  TempDir dir;
  std::string bytes(40u << 20, '\0');
  // Each byte depends on its position, for example 0 at index 0 and 187 at index 1, and the
  // pattern repeats only after 2 MiB. A read that continues a few bytes off therefore shows up in
  // the final comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::string file = dir.write("large.bin", bytes);

  KORFileHandle h = nullptr;
  ASSERT_EQ(KORFOpen(file.c_str(), "rb", &h), S_OK);
  std::string head(5, '\0');
  std::size_t count = 0;
  ASSERT_EQ(KORFRead(h, head.data(), head.size(), &count), S_OK);  // stdio reads ahead here
  std::string middle(30u << 20, '\0');
  ASSERT_EQ(KORFRead(h, middle.data(), middle.size(), &count), S_OK);
  EXPECT_EQ(count, middle.size());
  // After 5 bytes and 30 MiB, 10485755 of the 40 MiB remain. The 20 MiB request still answers
  // S_OK, and only the count tells how much arrived.
  std::string rest(20u << 20, '\0');  // asks for more than is left
  ASSERT_EQ(KORFRead(h, rest.data(), rest.size(), &count), S_OK);
  EXPECT_EQ(count, bytes.size() - head.size() - middle.size());
  // Drops the unread tail, which would otherwise add zero bytes to the comparison.
  rest.resize(count);
  EXPECT_EQ(KORFClose(h), S_OK);
  // A plain truth check keeps a failure from printing two 40 MiB strings.
  EXPECT_TRUE(head + middle + rest == bytes);
}

TEST(Files, OnlyRegularFilesAreReadAndNothingBlocks) {
  TempDir dir;
  const std::string fifo = (dir.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // None of these is a regular file: opening a pipe without a writer normally waits, /dev/zero
  // never reaches an end, and a directory has no bytes to read. A missing check would thus show as
  // a hanging test for the pipe.
  for (const std::string& path : {fifo, std::string("/dev/zero"), dir.str()}) {
    EXPECT_LT(KORFileAccess(path.c_str(), 4), 0) << path;
    KORFileHandle handle = nullptr;
    EXPECT_LT(KORFOpen(path.c_str(), "rb", &handle), 0) << path;
    EXPECT_EQ(handle, nullptr);
  }
  EXPECT_EQ(KORFileAccess(fifo.c_str(), 0), 0) << "it exists all the same";
}
