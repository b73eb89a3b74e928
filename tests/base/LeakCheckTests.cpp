/*
 * Proves that a leaked counted object fails its test, by running this same executable as a child
 * process on the disabled probe and inspecting its exit status and output.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <LUMPublishCommon/platform/KORBaseUnknown.h>

// Run only by the test below, in a child process: leaves one counted object alive.
TEST(DISABLED_LeakProbe, LeavesAnObjectAlive) {
  static KORBaseUnknown* leaked = nullptr;
  leaked = new KORBaseUnknown;
  EXPECT_NE(leaked, nullptr);
}

TEST(LiveObjectFixture, FailsATestThatLeavesAnObjectAlive) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The filter limits the child to the probe, so it does not start this test again. Merging stderr
  // into stdout lets the pipe catch the message on either stream.
  const std::string command =
      "'" + self + "' --gtest_also_run_disabled_tests --gtest_filter=DISABLED_LeakProbe.* 2>&1";
  FILE* child = ::popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), child)) output += buffer.data();
  const int status = ::pclose(child);
  EXPECT_NE(status, 0);
  EXPECT_NE(output.find("left 1 counted object(s) alive: KORBaseUnknown"), std::string::npos) << output;
}
