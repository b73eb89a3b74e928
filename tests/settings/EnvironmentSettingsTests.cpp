/*
 * Checks how KORLUMPublishServices turns environment variables into settings. The two switches
 * that are read once per process need a fresh process for each value: a body registered under a
 * name reads its switch, changes the variable and reads again, and RunInChild runs it with a
 * chosen environment and hands back its digits for comparison. The server address follows the
 * environment at each call, so it is tested in this process under ScopedEnv. The last tests join
 * the addresses with the provider's support and the export right, which KORPLMTestControls sets
 * while a sample session is open.
 */
#include <gtest/gtest.h>

#include "LUMPublishCommon/settings/KORLUMPublishServices.h"
#include "host/plm/KORPLMSession.h"
#include "host/plm/KORPLMTestControls.h"
#include "tests/support/SampleProduct.h"
#include "tests/support/ChildBody.h"
#include "tests/support/ScopedEnv.h"

namespace {

using Env = std::optional<std::string>;

// Reads the switch twice, the environment changed in between: a later change is not seen.
ChildBody newUI("NewUI", [] {
  const int first = KORLUMPublishServices::IsPublishNewUI();
  // Read before the change as well: the parent expects three equal digits, so whether documents
  // are allowed must follow the same switch.
  const int documents = KORLUMPublishServices::IsDocumentAllowed();
  ::setenv("_QOLO_ACTIVATE_NEW_UI", first ? "NO" : "1", 1);
  // The value set above is the opposite of the first answer, so a second read would show. Started
  // unset, the body must give "111"; reading "NO" afresh would make it "110".
  return std::to_string(first) + std::to_string(documents) + std::to_string(KORLUMPublishServices::IsPublishNewUI());
});

ChildBody simplifiedMode("SimplifiedMode", [] {
  const int first = KORLUMPublishServices::GetSimplifiedMode();
  ::setenv("PUBLISH_TO_QOLO_COMPRESSION", first == 1 ? "3" : "1", 1);
  // The new value is valid and differs from the first answer. Started with "4", the mode falls
  // back to 2, "1" is set and "22" must come back; a second read would give "21".
  return std::to_string(first) + std::to_string(KORLUMPublishServices::GetSimplifiedMode());
});

// Each case runs in a fresh process: the switch is read once per process.
TEST(EnvironmentSettings, NewUISwitchIsReadOnceAsAWholeValue) {
  struct Case {
    // No value means the variable is unset, which is a case apart from the empty string.
    Env value;
    int expected;
  } cases[] = {{std::nullopt, 1}, {"", 1}, {"1", 1}, {"00", 1}, {"false", 1}, {"NO ", 1}, {"YES", 1},
               {"0", 0},          {"FALSE", 0}, {"NO", 0}};
  for (const Case& c : cases) {
    const std::string out = RunInChild("NewUI", {{"_QOLO_ACTIVATE_NEW_UI", c.value}});
    const std::string e = std::to_string(c.expected);
    EXPECT_EQ(out, e + e + e) << (c.value ? "'" + *c.value + "'" : "unset");
  }
}

TEST(EnvironmentSettings, SimplifiedModeIsZeroToThreeAndReadOnce) {
  struct Case {
    Env value;
    // Numbers outside 0 to 3 fall back to 2, the same as unset. Text is read for its leading
    // number, so "3x" gives 3 and " 1" gives 1, while text without a number gives 0 and not the
    // fallback.
    int expected;
  } cases[] = {{std::nullopt, 2}, {"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 2},
               {"-1", 2},         {"99", 2}, {"abc", 0}, {"", 0}, {"3x", 3}, {" 1", 1}};
  for (const Case& c : cases) {
    const std::string out = RunInChild("SimplifiedMode", {{"PUBLISH_TO_QOLO_COMPRESSION", c.value}});
    const std::string e = std::to_string(c.expected);
    EXPECT_EQ(out, e + e) << (c.value ? "'" + *c.value + "'" : "unset");
  }
}

TEST(EnvironmentSettings, ServerAddressPrefersANonEmptyForcedAddress) {
  struct Case {
    // An empty forced address counts as none, so the plain one is used; with neither set the
    // result is an empty string.
    Env forced, url;
    const char* expected;
  } cases[] = {{"https://forced/", "https://plain/", "https://forced/"},
               {"https://forced/", std::nullopt, "https://forced/"},
               {"", "https://plain/", "https://plain/"},
               {std::nullopt, "https://plain/", "https://plain/"},
               {std::nullopt, std::nullopt, ""}};
  for (const Case& c : cases) {
    ScopedEnv forced("TQOLOER_FORCED_URL", c.forced), url("TQOLOER_URL", c.url);
    EXPECT_EQ(KORLUMPublishServices::GetQoLoURL().Utf8(), c.expected);
  }
  // Not cached: it follows the environment at every call.
  ScopedEnv url("TQOLOER_URL", "https://later/");
  EXPECT_EQ(KORLUMPublishServices::GetQoLoURL().Utf8(), "https://later/");
}

class CommandSupport : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(_Session.Result(), S_OK);
    KORPLMTestControls::Reset();
  }
  void TearDown() override { KORPLMTestControls::Reset(); }
  // A member, so the session is already open when SetUp checks its result, and it is still there
  // when TearDown resets the controls.
  KORPLMSessionScope _Session{SampleProductPath()};
};

TEST_F(CommandSupport, NeedsProviderSupportTheExportRightAndBothAddresses) {
  // The rows after the first each take away one condition. The last shows that a forced address
  // does not stand in for TQOLOER_URL here, although GetQoLoURL would return it.
  struct Case {
    const char* name;
    bool publishSupported;
    std::vector<std::string> rights;
    Env url, cas, forced;
    bool expected;
  } cases[] = {
      {"everything", true, {"EXPORT"}, "https://q/", "https://cas/", std::nullopt, true},
      {"no provider support", false, {"EXPORT"}, "https://q/", "https://cas/", std::nullopt, false},
      {"no export right", true, {"READ"}, "https://q/", "https://cas/", std::nullopt, false},
      {"no CAS address", true, {"EXPORT"}, "https://q/", std::nullopt, std::nullopt, false},
      {"empty CAS address", true, {"EXPORT"}, "https://q/", "", std::nullopt, false},
      {"no server address", true, {"EXPORT"}, std::nullopt, "https://cas/", std::nullopt, false},
      {"forced address alone", true, {"EXPORT"}, std::nullopt, "https://cas/", "https://forced/", false},
  };
  for (const Case& c : cases) {
    KORPLMTestControls::SetPublishSupported(c.publishSupported);
    KORPLMTestControls::SetAccessRights(c.rights);
    ScopedEnv url("TQOLOER_URL", c.url), cas("TQOLOER_CAS_URL", c.cas), forced("TQOLOER_FORCED_URL", c.forced);
    EXPECT_EQ(KORLUMPublishServices::IsPublishCommandSupported(), c.expected) << c.name;
  }
}

TEST_F(CommandSupport, ProviderWithoutSupportIsNotAskedForTheRight) {
  ScopedEnv url("TQOLOER_URL", "https://q/"), cas("TQOLOER_CAS_URL", "https://cas/");
  KORPLMTestControls::SetPublishSupported(false);
  EXPECT_FALSE(KORLUMPublishServices::IsPublishCommandSupported());
  // No access check may have been made: the provider's support is asked first and a refusal ends
  // the test there. With support on, the same call makes exactly one.
  EXPECT_EQ(KORPLMTestControls::Recorded().AccessChecks, 0);
  KORPLMTestControls::SetPublishSupported(true);
  EXPECT_TRUE(KORLUMPublishServices::IsPublishCommandSupported());
  EXPECT_EQ(KORPLMTestControls::Recorded().AccessChecks, 1);
  // Without any session nothing is supported.
  KORPLMSession::Close();
  // Support and both addresses are still set, so the closed session alone turns the answer to
  // false.
  EXPECT_FALSE(KORLUMPublishServices::IsPublishCommandSupported());
}

}  // namespace
