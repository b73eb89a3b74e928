// The classic flow for real: the host loads the example module by name, the classic header is
// clicked with two products selected, the command logs in through CAS and uploads both exported
// files to the devserver, and one summary notice tells the outcome.
#include <LUMPublishCommon/platform/KORCommandHeader.h>
#include <gtest/gtest.h>

#include <sstream>

#include <LUMPublishCommon/platform/KORICAfrMenuEntryPoint.h>

#include "devserver/DevServer.h"
#include "devserver/RandomToken.h"
#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/frame/headers/KORFrmHeaders.h"
#include "host/frame/headers/KORModuleLoader.h"
#include "host/frame/menus/KORFrmMenu.h"
#include "host/objectmodel/KORObjectDictionary.h"
#include "host/plm/KORPLMSession.h"
#include "host/web/KORCookieStore.h"
#include "tests/classic/ClassicFixture.h"
#include "tests/support/ChildBody.h"
#include "tests/support/EditorSelection.h"
#include "tests/support/EventLoopPump.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

// Publishes the two products, logging on with the user's password or a wrong one.
std::string PublishOnServer(bool wrongPassword, bool communitySet = true) {
  // Random for each run, so finding it in the output at the end cannot be chance.
  const std::string password = devserver::randomToken("pw-");
  devserver::Options options;
  options.users = {{"demo", password}};
  devserver::DevServer server(options);
  TempDir temp;
  // The variables hold until the function returns. Being declared after the server and the
  // directory, they are restored before those two go away.
  const ScopedEnv env[] = {{"TQOLOER_URL", server.communityUrl()},
                           {"TQOLOER_CAS_URL", server.casUrl()},
                           {"KOR_LOGON_USER", "demo"},
                           {"KOR_LOGON_PASSWORD", wrongPassword ? password + "-wrong" : password},
                           {"QOLOER_COMMUNITY_ID", communitySet ? std::optional<std::string>("1002") : std::nullopt},
                           {"KOR_MODULE_PATH", CONSUMER_MODULE_DIR},
                           {"KORTemp", temp.str()}};
  // A session cookie from an earlier logon could take the place of the login that is tested here.
  KORCookieStore::Clear();
  KORPLMSessionScope session(std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json");
  KORFrmTestControls::Reset();
  EditorSelection editor;
  // Each inner list is a path whose last element is the object selected: the frame inside the
  // bicycle, and the drivetrain by itself.
  editor.Select({{"prd-bicycle", "prd-bicycle/inst-frame"}, {"prd-drivetrain"}});

  // The entry point as the frame finds it: the module's extension of its late type.
  const auto extensions = KORObjectDictionary::FindExtensions("ShareToCummunity", "KORICAfrMenuEntryPoint");
  // A setup failure is returned as text. The parent then misses the lines it looks for and prints
  // this sentence as the reason.
  if (extensions.size() != 1) return std::string("the dictionary holds no classic entry point");
  KORBaseUnknown* extension = extensions.front().creator(nullptr, nullptr);
  KORICAfrMenuEntryPoint* entryPoint = nullptr;
  if (extension) extension->QueryInterface(IID_KORICAfrMenuEntryPoint, reinterpret_cast<void**>(&entryPoint));
  // QueryInterface gave entryPoint a reference of its own, so the creator's can go, whether or not
  // the interface was found.
  if (extension) extension->Release();
  if (!entryPoint) return std::string("the classic entry point was not created");
  auto* menu = new KORFrmMenu("Publish");
  menu->AttachEntryPoint(entryPoint);
  menu->Display();
  std::ostringstream out;
  out << "menu: " << menu->Describe() << "\n";
  const bool started = menu->Click("KORLUMPublishOnQOLOERCmdHdr") != nullptr;
  // A command that hangs gives ended=0 after a minute. The result is written to the text and not
  // asserted, since the parent does the judging.
  const bool ended = PumpEventLoopUntil(ClassicTest::NoCommandLeft, std::chrono::seconds(60));
  out << "started=" << started << " ended=" << ended
      << " module loaded=" << KORModuleLoader::IsLoaded("LUMPublishOnQOLOERCom") << "\n";
  // Only dialogs and errors are copied, and the tests below search for their wording.
  for (const auto& e : KORFrmJournal::Entries())
    if (e.kind == KORFrmJournal::Kind::Dialog || e.kind == KORFrmJournal::Kind::Error)
      out << KORFrmJournal::Describe(e) << "\n";
  // Taken from the server's own list, so these lines show what really arrived and not what the
  // command claims.
  for (const auto& item : server.media())
    out << "media " << item.communityId << " " << item.title << " " << item.fileName << " by " << item.uploader
        << (item.size > 0 ? " with content" : " empty") << "\n";
  out << "logins through CAS form: " << server.countRequests("/cas/login") << "\n";
  // A default directory_iterator is the end, so the distance is the number of entries in the
  // temporary directory.
  out << "files left: " << std::distance(std::filesystem::directory_iterator(temp.path()), {}) << "\n";
  // The text is finished before the menu and the headers are taken down.
  const std::string text = out.str();
  menu->Release();
  entryPoint->Release();
  KORFrmHeaders::RemoveAll();
  PumpEventLoopOnce();
  // One search covers both passwords, as the wrong one begins with the right one: "pw-x-wrong"
  // contains "pw-x". A hit replaces the whole text, so the tests' searches for expected lines
  // fail.
  return text.find(password) == std::string::npos ? text : std::string("the password reached the notice");
}

// These objects tie a name to a body at program start, so a child process finds it as well. The
// names must equal those passed to RunInChild.
const ChildBody publishOnServer("ClassicPublishOnServer", [] { return PublishOnServer(false); });
const ChildBody publishWithWrongPassword("ClassicPublishWrongPassword", [] { return PublishOnServer(true); });
const ChildBody publishWithoutCommunity("ClassicPublishWithoutCommunity", [] { return PublishOnServer(false, false); });

TEST(ClassicEndToEnd, TwoSelectedProductsArePublishedThroughTheExampleModule) {
  const std::string out = RunInChild("ClassicPublishOnServer", {{"_QOLO_ACTIVATE_NEW_UI", "NO"}});
  EXPECT_NE(out.find("menu: [KORLUMPublishOnQOLOERCmdHdr]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("started=1 ended=1 module loaded=1\n"), std::string::npos) << out;
  // The provider simplifies: what goes out are the distiller references of the two products.
  EXPECT_NE(out.find("media 1002 Frame (simplified) Product.kvmd by demo with content\n"), std::string::npos) << out;
  EXPECT_NE(out.find("media 1002 Drivetrain (simplified) Product.kvmd by demo with content\n"), std::string::npos)
      << out;
  // Exactly one notice, naming both products with their new media.
  std::size_t notices = 0;
  // Steps through the dialogs whose subject starts with "Notif" and counts those that match the 22
  // characters up to "[informat", so a notice of another style adds nothing.
  for (std::size_t at = out.find("dialog Notif"); at != std::string::npos; at = out.find("dialog Notif ", at + 1))
    notices += out.compare(at, 22, "dialog Notif [informat") == 0;
  EXPECT_EQ(notices, 1u) << out;
  EXPECT_NE(out.find("Information: Frame (simplified): published as media "), std::string::npos) << out;
  // The line break in front puts the second product on a line of its own, after the first, while
  // the count above allows only one notice.
  EXPECT_NE(out.find("\nDrivetrain (simplified): published as media "), std::string::npos) << out;
  // The exported files must be gone from the temporary directory once the command has ended.
  EXPECT_NE(out.find("files left: 0"), std::string::npos) << out;
  EXPECT_EQ(out.find("error in"), std::string::npos) << out;
}

TEST(ClassicEndToEnd, AFailedLoginPublishesNothingAndSaysWhy) {
  const std::string out = RunInChild("ClassicPublishWrongPassword", {{"_QOLO_ACTIVATE_NEW_UI", "NO"}});
  // The failed login must still let the command end by itself, within the time limit.
  EXPECT_NE(out.find("started=1 ended=1 module loaded=1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("dialog LoginFailed [error,OK] Sign-in failed: You could not be signed in"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("dialog Notif"), std::string::npos) << out;
  // This rules out two things at once: a line from the server's list and a notice that says
  // "published as media ".
  EXPECT_EQ(out.find("media "), std::string::npos) << out;
}

TEST(ClassicEndToEnd, WithoutACommunityNothingIsUploadedAndTheNoticeSaysWhatToSet) {
  const std::string out = RunInChild("ClassicPublishWithoutCommunity", {{"_QOLO_ACTIVATE_NEW_UI", "NO"}});
  EXPECT_NE(out.find("Frame (simplified): not published, because no community is chosen. Set QOLOER_COMMUNITY_ID"),
            std::string::npos)
      << out;
  // The notice for a missing community does not contain "media ", so any match would mean an
  // upload.
  EXPECT_EQ(out.find("media "), std::string::npos) << out;
}

}  // namespace
