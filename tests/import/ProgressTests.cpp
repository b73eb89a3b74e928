// The importer's progress reports: the lines it writes and the host reads, and the reporter that
// sees the CAD kernel's steps and a reader going through the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <Message_ProgressScope.hxx>

#include <chrono>
#include <functional>

#include "host/import/KORImportStatus.h"
#include "host/import/readers/KORImportProgress.h"

namespace {

const std::string kModels = std::string(LUM_SOURCE_DIR) + "/resources/models/";

TEST(ImportProgress, StatusLinesReadBackAndOthersAreRefused) {
  const KORImportStatus meshing{KORImportPhase::Meshing, 0.4213, 1048576};
  EXPECT_EQ(KORImportStatusLine(meshing), "mesh 0.4213 1048576\n");
  KORImportStatus read;
  ASSERT_TRUE(KORImportParseStatusLine("mesh 0.4213 1048576", read));
  EXPECT_EQ(read, meshing);
  for (const char* line : {"", "mesh", "mesh 0.5", "mesh 0.5 ", "cook 0.5 10", "mesh 1.5 10", "mesh -0.1 10",
                           "mesh nan 10", "mesh 0.5 -3", "mesh 0.5 10 more", "mesh 0.5 10x", "mesh  0.5 10"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(KORImportParseStatusLine(line, read));
  }
  // Forward only: a later phase, or more done or read in the same one.
  const KORImportStatus reading{KORImportPhase::Reading, 0.5, 100};
  EXPECT_TRUE(KORImportStatusAdvanced(reading, {KORImportPhase::Reading, 0.5, 101}));
  EXPECT_TRUE(KORImportStatusAdvanced(reading, {KORImportPhase::Reading, 0.6, 100}));
  EXPECT_TRUE(KORImportStatusAdvanced(reading, {KORImportPhase::Translating, 0, 0}));
  EXPECT_FALSE(KORImportStatusAdvanced(reading, reading));
  EXPECT_FALSE(KORImportStatusAdvanced(reading, {KORImportPhase::Reading, 0.4, 100}));
  EXPECT_FALSE(KORImportStatusAdvanced(meshing, {KORImportPhase::Reading, 1, 1 << 30}));
}

// Reads report lines from the pipe until one satisfies `wanted`, for ten seconds at most.
bool ReportArrives(int fd, const std::function<bool(const KORImportStatus&)>& wanted) {
  std::string text;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    pollfd in{fd, POLLIN, 0};
    if (::poll(&in, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1)) {
      KORImportStatus status;
      EXPECT_TRUE(KORImportParseStatusLine(text.substr(0, end), status)) << text.substr(0, end);
      if (wanted(status)) return true;
    }
  }
  return false;
}

TEST(ImportProgress, TheReporterSeesTheKernelsStepsAndTheReaderGoingThroughTheFile) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const std::string path = kModels + "bracket.step";
  {
    KORImportProgress progress(fds[1], path);
    // A reader of its own, as the libraries open the file themselves.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char head[5000];
    ASSERT_EQ(::read(file, head, sizeof head), 5000);
    EXPECT_TRUE(ReportArrives(fds[0], [](const KORImportStatus& s) {
      return s.Phase == KORImportPhase::Reading && s.BytesRead == 5000;
    })) << "the reading was not reported";
    // The kernel's steps within a phase's range.
    {
      Message_ProgressScope steps(progress.Begin(KORImportPhase::Meshing), "faces", 4);
      steps.Next();
      steps.Next();
      EXPECT_TRUE(ReportArrives(fds[0], [](const KORImportStatus& s) {
        return s.Phase == KORImportPhase::Meshing && s.Done == 0.5 && s.BytesRead == 5000;
      })) << "the kernel's steps were not reported";
    }
    progress.Enter(KORImportPhase::Sending);
    EXPECT_TRUE(ReportArrives(fds[0], [](const KORImportStatus& s) { return s.Phase == KORImportPhase::Sending; }));
    ::close(file);
  }
  ::close(fds[1]);
  ::close(fds[0]);
}

}  // namespace
