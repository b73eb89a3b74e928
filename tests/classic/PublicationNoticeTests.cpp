// The publication step: what each upload hook answer leads to in the one summary notice, and
// what happens to the exported files.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/frame/KORFrmTestControls.h"
#include "host/plm/KORPLMTestControls.h"
#include "tests/classic/ClassicFixture.h"
#include "tests/classic/TestPublishCmd.h"
#include "tests/support/ChildBody.h"
#include "tests/support/EventLoopPump.h"

namespace {

using Upload = PublishHooks::Upload;
using Publication = ClassicTest;

// Each inner list is one selection path, so three separate parts are selected and the upload hook
// runs three times in each case below.
const std::vector<std::vector<std::string>> ThreeParts = {{"prt-frame"}, {"prt-saddle"}, {"prt-wheel"}};

// The cases differ only in the upload hook, and the three answers of one command must come
// together in a single notice. Comparing with a one-element vector checks the text and also that
// no second notice appears.
TEST_F(Publication, TheNoticeFollowsTheUploadAnswers) {
  struct Case {
    const char* name;
    std::function<HRESULT(const Upload&, int&, KORUnicodeString&)> upload;
    std::string notice;
  } cases[] = {
      {"every upload succeeds", [](const Upload&, int&, KORUnicodeString&) { return S_OK; },
       CatalogText("PublicationSucceeded")},
      {"a hook writes the message",
       [](const Upload& u, int&, KORUnicodeString& message) {
         // Only one of the three uploads writes a text. The other two succeed silently, and the
         // notice must still be this text and not the catalog's success text.
         if (u.displayName == "Frame") message = "Published as media 42";
         return S_OK;
       },
       "Published as media 42"},
      {"every upload fails: the first failure's text only",
       [](const Upload&, int&, KORUnicodeString&) { return E_FAIL; }, CatalogText("PublicationFailed")},
      {"a failure after a hook message keeps the message",
       [](const Upload& u, int&, KORUnicodeString& message) {
         // The frame is selected first, so the order here is one success with a message and then
         // two failures. The later failures must not replace the text already written.
         if (u.displayName != "Frame") return E_FAIL;
         message = "Frame is online";
         return S_OK;
       },
       "Frame is online"},
      // Only the error code tells a cancelled upload; the result only that it failed.
      {"cancelled uploads are neither success nor failure",
       [](const Upload&, int& errorCode, KORUnicodeString&) {
         // All three uploads are cancelled here, and the expected notice is the success text
         // because none of them counts as failed. The last case returns E_ABORT as the result but
         // leaves errorCode alone, and that does count as a failure.
         errorCode = E_ABORT;
         return E_FAIL;
       },
       CatalogText("PublicationSucceeded")},
      {"a failure answered E_ABORT without the error code is a failure",
       [](const Upload&, int&, KORUnicodeString&) { return E_ABORT; }, CatalogText("PublicationFailed")},
  };
  for (const Case& c : cases) {
    // Exactly one notice is expected per case, so the frame's records have to start afresh each
    // time round the loop.
    KORFrmTestControls::Reset();
    _Editor.Select(ThreeParts);
    PublishHooks hooks;
    hooks.upload = c.upload;
    // The command keeps a reference to hooks, which lives only for this pass of the loop. RunToEnd
    // must therefore finish the command before the pass ends.
    new TestPublishCmd("KORLUMPublishCmd", hooks);
    ASSERT_TRUE(RunToEnd()) << c.name;
    EXPECT_EQ(hooks.uploads.size(), 3u) << c.name;
    EXPECT_EQ(Notices(), std::vector<std::string>{c.notice}) << c.name;
    EXPECT_TRUE(TempFiles().empty()) << c.name << ": files are deleted whatever the upload answered";
  }
}

TEST_F(Publication, NoNoticeAtAllWhenTheConnectionIsGoneAtThePublication) {
  _Editor.Select({{"prt-frame"}});
  PublishHooks hooks;
  // Declared before the hook because the lambda captures this variable by reference. The hook
  // dereferences it, so it may be called only after the assignment below has been made.
  TestPublishCmd* command = nullptr;
  // Connected through the login check, gone when the publication starts.
  hooks.connected = [&command] { return command->GetCurrentStateName().Str() != "UploadState"; };
  // This hook would accept any upload, so an empty upload list can only come from the connection
  // check.
  hooks.upload = [](const Upload&, int&, KORUnicodeString&) { return S_OK; };
  command = new TestPublishCmd("KORLUMPublishCmd", hooks);
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(hooks.uploads.empty());
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(TempFiles().empty()) << "nothing is exported";
}

TEST_F(Publication, FailedExportsAreListedByTheirFirstAttributeWithoutATrailingLineFeed) {
  // KORTemp points to a folder that was never created, so each export fails before an upload could
  // start.
  ScopedEnv unwritable("KORTemp", (_Temp.path() / "no-such-folder").string());
  _Editor.Select({{"prt-frame"}, {"prt-saddle"}});
  PublishHooks hooks;
  hooks.upload = [](const Upload&, int&, KORUnicodeString&) { return S_OK; };
  new TestPublishCmd("KORLUMPublishCmd", hooks);
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(hooks.uploads.empty());
  // The lines after the catalog text are the owners of the two parts in selection order, with one
  // line feed between them. The exact comparison would fail on a line feed at the end.
  EXPECT_EQ(Notices(), std::vector<std::string>{CatalogText("PublicationFailedModel") + "a.novak\nj.berg"});
}

TEST_F(Publication, ACommandWithoutCatalogShowsTheBracketedKey) {
  _Editor.Select({{"prt-frame"}});
  PublishHooks hooks;
  hooks.upload = [](const Upload&, int&, KORUnicodeString&) { return E_FAIL; };
  // No catalog belongs to this command name, so the notice shows the key itself between
  // underscores. The failing upload makes it the key of the failure text.
  new TestPublishCmd("TestCommandWithoutCatalog", hooks);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Notices(), std::vector<std::string>{"_PublicationFailed_"});
}

TEST_F(Publication, NoFrameNoNoticeButThePublicationRuns) {
  // Only the showing of the notice depends on the frame: the single upload is still expected.
  KORFrmTestControls::SetApplicationFramePresent(false);
  _Editor.Select({{"prt-frame"}});
  PublishHooks hooks;
  hooks.upload = [](const Upload&, int&, KORUnicodeString&) { return S_OK; };
  new TestPublishCmd("KORLUMPublishCmd", hooks);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(hooks.uploads.size(), 1u);
  EXPECT_TRUE(Notices().empty());
}

// Whether exported files stay is read once per process, so each setting runs in a fresh one.
const ChildBody keepFiles("ExportedFilesAfterPublication", [] {
  // This body runs outside any test fixture, so it makes its own temporary folder, session,
  // provider name and selection.
  TempDir temp;
  ScopedEnv tempEnv("KORTemp", temp.str());
  KORPLMSessionScope session(std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json");
  KORPLMTestControls::SetProviderName("TST");
  EditorSelection editor;
  editor.Select({{"prt-frame"}});
  PublishHooks hooks;
  hooks.upload = [](const Upload&, int&, KORUnicodeString&) { return S_OK; };
  new TestPublishCmd("KORLUMPublishCmd", hooks);
  // The first publication has to end before the variable changes, because its deletion step is
  // what reads the setting.
  PumpEventLoopUntil(ClassicTest::NoCommandLeft);
  // Changing the setting now changes nothing: the first reading holds.
  setenv("ODT_DONT_OPEN_URL", "1", 1);
  // The second command uses the same hooks, so the uploads of both commands add up to the 2 in the
  // answer.
  editor.Select({{"prt-saddle"}});
  new TestPublishCmd("KORLUMPublishCmd", hooks);
  PumpEventLoopUntil(ClassicTest::NoCommandLeft);
  // Each name is followed by a blank, so one remaining file gives "Product.kvmd " and an empty
  // folder adds nothing after "left: ".
  std::string files;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
    files += entry.path().filename().string() + " ";
  return std::to_string(hooks.uploads.size()) + " uploads, left: " + files;
});

TEST_F(Publication, ExportedFilesStayOnlyWhenTheSettingWasSetAtTheFirstDeletion) {
  // The variable is absent at the first deletion, so both publications delete their files although
  // it is set between the two. In the second call it is present from the start, and one file name
  // is left after two uploads.
  EXPECT_EQ(RunInChild("ExportedFilesAfterPublication", {{"ODT_DONT_OPEN_URL", std::nullopt}}), "2 uploads, left: ");
  EXPECT_EQ(RunInChild("ExportedFilesAfterPublication", {{"ODT_DONT_OPEN_URL", ""}}), "2 uploads, left: Product.kvmd ");
}

}  // namespace
