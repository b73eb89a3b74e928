// "QOLO_INTERNAL_SHARE_URL" is read once per process, at the first opening of the panel: each
// test runs in a child process of its own (ShareUrlCache.X runs ShareUrlCacheChild.X there).
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/frame/KORFrmTestControls.h"
#include "tests/support/ShareFixture.h"
#include "tests/support/ChildTestRun.h"

namespace {

using Strings = std::vector<std::string>;

// Checks which environment values reach the share panel and when they are read, with a fresh
// process for each scenario because the first opening fixes the result. The ShareUrlCache tests
// start the ShareUrlCacheChild test of the same name through ExpectChildPasses and judge it by
// exit status and output. Inside the child, a scenario changes the environment between openings
// and compares the addresses that were journaled. The order of setenv and the first OpenAndClose
// therefore decides what a test proves.
class ShareUrlCacheChild : public ShareTest {
 protected:
  void SetUp() override {
    if (!InTestChild()) GTEST_SKIP() << "runs in a child process of ShareUrlCache";
    ShareTest::SetUp();
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, so it needs the same check: in the parent the base
    // fixture was never set up.
    if (InTestChild()) ShareTest::TearDown();
  }
  Strings OpenAndClose() {
    // Clearing first leaves only this opening's addresses, so comparing with a one-element list
    // also proves that the panel got exactly one address.
    KORFrmJournal::Clear();
    Start(Strings{"prd-bicycle"});
    Strings addresses;
    for (const auto& e : Journal(KORFrmJournal::Kind::PanelAddress)) addresses.push_back(e.text);
    Notify("CancelShare=");
    EXPECT_TRUE(CommandEnds());
    return addresses;
  }
};

void ExpectChildPasses(const char* name) {
  const ChildResult child = RunTestInChild(std::string("ShareUrlCacheChild.") + name);
  EXPECT_EQ(child.exitStatus, 0) << child.output;
  // Exit status 0 is not enough: a filter that matches no test, or a test that skips itself, also
  // ends with 0. Only this line shows that one test really ran.
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

}  // namespace

TEST_F(ShareUrlCacheChild, SetAtTheFirstOpeningItIsUsedUnchangedForTheProcess) {
  const std::string internal = "http://127.0.0.9:1/internal?x=1";
  ::setenv("QOLO_INTERNAL_SHARE_URL", internal.c_str(), 1);
  EXPECT_EQ(OpenAndClose(), Strings{internal});
  ::setenv("QOLO_INTERNAL_SHARE_URL", "http://127.0.0.9:1/changed", 1);
  EXPECT_EQ(OpenAndClose(), Strings{internal});
  ::unsetenv("QOLO_INTERNAL_SHARE_URL");
  EXPECT_EQ(OpenAndClose(), Strings{internal});
  // A platform change takes the page's server, not the variable.
  ::setenv("TQOLOER_OTHER_URLS", "http://127.0.0.9:2", 1);
  Start(Strings{"prd-bicycle"});
  Notify("PlatformChange=" + PageEncode(R"({"platform_instance":"http://127.0.0.9:2"})"));
  EXPECT_EQ(Journal(KORFrmJournal::Kind::PanelAddress).back().text, "http://127.0.0.9:2/?page=sharefromkoradev");
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareUrlCacheChild, UnsetAtTheFirstOpeningLaterValuesAreNotSeen) {
  ::unsetenv("QOLO_INTERNAL_SHARE_URL");
  const std::string page = community() + "?page=sharefromkoradev";
  EXPECT_EQ(OpenAndClose(), Strings{page});
  ::setenv("QOLO_INTERNAL_SHARE_URL", "http://127.0.0.9:1/late", 1);
  EXPECT_EQ(OpenAndClose(), Strings{page});
  ::unsetenv("QOLO_INTERNAL_SHARE_URL");
}

TEST_F(ShareUrlCacheChild, AutologinIsSetOnlyWhenThePanelIsCreated) {
  ::unsetenv("KORCEF_AUTOLOGIN");
  OpenAndClose();
  EXPECT_EQ(KORFrmTestControls::AutoLoginAtCreation(kPanel), std::optional<std::string>("1")) << "set before the panel was made";
  EXPECT_STREQ(std::getenv("KORCEF_AUTOLOGIN"), "1");
  ::unsetenv("KORCEF_AUTOLOGIN");
  OpenAndClose();  // the hidden panel is found again: nothing is set
  EXPECT_EQ(std::getenv("KORCEF_AUTOLOGIN"), nullptr);
}

TEST(ShareUrlCache, SetAtTheFirstOpeningItIsUsedUnchangedForTheProcess) {
  ExpectChildPasses("SetAtTheFirstOpeningItIsUsedUnchangedForTheProcess");
}
TEST(ShareUrlCache, UnsetAtTheFirstOpeningLaterValuesAreNotSeen) {
  ExpectChildPasses("UnsetAtTheFirstOpeningLaterValuesAreNotSeen");
}
TEST(ShareUrlCache, AutologinIsSetOnlyWhenThePanelIsCreated) {
  ExpectChildPasses("AutologinIsSetOnlyWhenThePanelIsCreated");
}
