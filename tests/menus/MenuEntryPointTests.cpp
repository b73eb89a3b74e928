// Both publish menu entry points across the new-UI switch and the supported check. The switch is
// read once per process, so every setting runs in a fresh process that plays the same displays
// and answers a transcript of what the menu and its headers showed.
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORAfrCommandHeaderArg.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgsIterator.h>
#include <LUMPublishCommon/platform/KORAfrGetArguments.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORListValKORBaseUnknown_var.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCommand.h>
#include <LUMPublishCommon/platform/KORCommandHeader.h>
#include <LUMPublishCommon/platform/KORFillDictionary.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORNRXNavPLMServices.h>
#include <LUMPublishCommon/platform/KORPLMID.h>

#include "LUMPublishCommon/menus/KORLUMPublishMenuEntryPoints.h"
#include "LUMPublishCommon/menus/KORLUMShareToCommunityMenuEntryPoints.h"
#include "host/objectmodel/KORObjectDictionary.h"
#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/frame/headers/KORFrmHeaders.h"
#include "host/frame/menus/KORFrmMenu.h"
#include "host/plm/KORPLMSession.h"
#include "tests/support/ChildBody.h"
#include "tests/support/EditorSelection.h"
#include "tests/support/EventLoopPump.h"

namespace {

// A result outside the three named ones reads as "other", so an unexpected code shows up as a
// transcript mismatch.
std::string Code(HRESULT hr) { return hr == S_OK ? "S_OK" : hr == S_FALSE ? "S_FALSE" : hr == E_FAIL ? "E_FAIL" : "other"; }

// Joins the identifiers of a component list with "+", in list order. These lists count from 1, so
// the separator is added from the second element on: a frame and a saddle would give
// "prt-frame+prt-saddle", and an empty list gives an empty string.
std::string IdsOf(const KORListValKORBaseUnknown_var& list) {
  std::string ids;
  for (int i = 1; i <= list.Size(); ++i) {
    KORPLMID id;
    KORNRXNavPLMServices::GetPLMID(KORIPLMComponent_var(list[i]), id, 0, 0);
    ids += (i > 1 ? "+" : "") + id.GetText().Str();
  }
  return ids;
}

// Writes each argument as a space, its name, "=" and its value, so the result can be appended
// straight after other text. A component list appears as bare identifiers and a string in single
// quotes, which keeps the two kinds apart in a transcript; a value of neither kind stays "?".
std::string Arguments(const KORAfrCommandHeaderArgs& args) {
  std::string out;
  KORAfrCommandHeaderArgsIterator* it = args.CreateIterator();
  KORAfrCommandHeaderArg arg;
  // The walk ends at the first failing result, so running past the last argument, or starting on
  // an empty set, has to answer a negative HRESULT. S_FALSE would not stop it.
  for (HRESULT hr = it->First(arg); hr >= 0; hr = it->Next(arg)) {
    KORListValKORBaseUnknown_var list;
    KORUnicodeString text;
    std::string value = "?";
    if (KORBoxingOfKORListValKORBaseUnknown_var::Unbox(arg.GetValue(), list) >= 0) value = IdsOf(list);
    if (KORBoxingOfKORUnicodeString::Unbox(arg.GetValue(), text) >= 0) value = "'" + text.Utf8() + "'";
    out += " " + arg.GetID().Str() + "=" + value;
  }
  it->Release();
  return out;
}

// The headers as a person and the command would see them.
std::string Headers() {
  // Without headers the result is empty, which is what the transcripts show when neither entry
  // point has created one.
  std::string out;
  for (const std::string& id : KORFrmHeaders::Identifiers()) {
    KORCommandHeader* header = KORCommandHeader::GetHeaderFromList(id.c_str(), 0);
    KORAfrCommandHeaderArgs* args = header->GetArgs();
    out += " " + id + "(" + (header->IsAvailable() ? "on" : "off") + ",visible=" +
           std::to_string(header->GetVisibility()) + ",av4=" + std::to_string(header->GetAvailability(4)) +
           Arguments(*args) + ")";
    // The arguments from GetArgs are released once their text has been taken, as in the other
    // places that ask for them; the header itself is not released.
    args->Release();
  }
  return out;
}

// Counts the "on" entries over the whole journal, so a caller interested in one display has to
// subtract the count taken before it.
int BusyCursorsShown() {
  int n = 0;
  for (const auto& e : KORFrmJournal::Entries()) n += e.kind == KORFrmJournal::Kind::BusyCursor && e.text == "on";
  return n;
}

// A share command stand-in: notes the selection its header handed over.
std::string startedWith;
// The constructor does the whole job. It first writes "no arguments", so a command started without
// arguments differs from one that never started, which leaves startedWith empty. Nothing here
// keeps the pointer the factory returns, so the command asks for its own later destruction.
class RecordingShareCommand : public KORCommand {
 public:
  RecordingShareCommand() : KORCommand(nullptr, "KORLUMShareToCommunityCmd") {
    startedWith = "no arguments";
    if (KORAfrCommandHeaderArgs* args = KORAfrGetArguments()) startedWith = Arguments(*args);
    RequestDelayedDestruction();
  }
};
KORCommand* CreateRecordingShareCommand() { return new RecordingShareCommand; }

const ChildBody menuDisplays("MenuDisplays", [] {
  KORPLMSessionScope session(std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json");
  KORFrmTestControls::Reset();
  // In place of the module's own command, which it entered when it was loaded.
  KORObjectDictionary::RemoveFactory("KORLUMShareToCommunityCmd");
  KORFillDictionary("KORLUMShareToCommunityCmd", &CreateRecordingShareCommand);
  EditorSelection editor;
  auto* share = new KORLUMShareToCommunityMenuEntryPoints;
  auto* classic = new KORLUMPublishMenuEntryPoints;
  auto* menu = new KORFrmMenu("Publish");
  menu->AttachEntryPoint(share);
  menu->AttachEntryPoint(classic);

  std::string transcript = "null menu: " + Code(share->OnMenuDisplayed(nullptr)) + "/" +
                           Code(classic->OnMenuDisplayed(nullptr)) + "\n";
  const std::vector<std::pair<const char*, std::vector<std::vector<std::string>>>> selections = {
      {"nothing", {}},
      {"one part", {{"prt-frame"}}},
      {"two parts", {{"prt-frame"}, {"prt-saddle"}}},
      {"one part among others", {{"ana-frame-stress"}, {"prd-bicycle", "prd-bicycle/inst-saddle"}}},
      {"nothing again", {}},
  };
  for (const auto& [name, paths] : selections) {
    editor.Select(paths);
    const int busyBefore = BusyCursorsShown();
    const HRESULT shareResult = share->OnMenuDisplayed(menu);
    const HRESULT classicResult = classic->OnMenuDisplayed(menu);
    PumpEventLoopOnce();
    transcript += std::string(name) + ": " + Code(shareResult) + "/" + Code(classicResult) +
                  " busy=" + std::to_string(BusyCursorsShown() - busyBefore) + " menu=" + menu->Describe() +
                  " asked=" + std::to_string(menu->Requests("KORLUMShareToCommunityHdr")) + "/" +
                  std::to_string(menu->Requests("KORLUMPublishOnQOLOERCmdHdr")) + Headers() + "\n";
    if (std::string(name) == "nothing") {
      // Another module's argument on the headers: the share display replaces every argument, the
      // classic one keeps what it does not set.
      for (const std::string& id : KORFrmHeaders::Identifiers()) {
        KORAfrCommandHeaderArgs* args = KORCommandHeader::GetHeaderFromList(id.c_str(), 0)->GetArgs();
        args->Set("Other", KORBoxingOfKORUnicodeString::Box("another module's"), 0);
        args->Release();
      }
      transcript += "another argument:" + Headers() + "\n";
    }
    if (std::string(name) == "one part") {
      menu->Display();  // the frame's own display: both entry points again
      menu->Click("KORLUMShareToCommunityHdr");
      PumpEventLoopOnce();
      transcript += "clicked share: " + (startedWith.empty() ? "nothing started" : startedWith) + "\n";
      startedWith.clear();
    }
  }
  menu->Click("KORLUMShareToCommunityHdr");  // greyed now
  transcript += "clicked greyed share: " + (startedWith.empty() ? "nothing started" : startedWith) + "\n";

  // Both headers hidden by someone else before a display (the one that does not exist yet made
  // as another module would): only the classic entry point makes its header visible again.
  for (const char* id : {"KORLUMShareToCommunityHdr", "KORLUMPublishOnQOLOERCmdHdr"}) {
    KORCommandHeader* header = KORCommandHeader::GetHeaderFromList(id, 0);
    if (!header) header = CreateCmdHdrArgs(id, "Other", "OtherCmd", nullptr, "OtherHeader", "Other", 1);
    header->SetVisibility(0);
  }
  share->OnMenuDisplayed(menu);
  classic->OnMenuDisplayed(menu);
  transcript += "both hidden before:" + Headers() + "\n";
  menu->Release();
  share->Release();
  classic->Release();
  KORFrmHeaders::RemoveAll();
  PumpEventLoopOnce();
  return transcript;
});

// Both addresses are set here; taking away TQOLOER_CAS_URL is enough to make the command
// unsupported.
const EnvChanges Supported = {{"TQOLOER_URL", "http://127.0.0.2:9/"}, {"TQOLOER_CAS_URL", "http://127.0.0.1:9/"}};

// Works on its own copy, so Supported stays as it is and calls can be nested. A nullopt is stored
// as an entry rather than erasing the name, so the child still receives it as a change.
EnvChanges With(EnvChanges env, const std::string& name, std::optional<std::string> value) {
  env[name] = std::move(value);
  return env;
}

TEST(MenuEntryPoints, NewUserInterfaceOnlyTheShareEntryPointActs) {
  // Created once with its starter and separator; enabled by exactly one publishable component,
  // which it hands over as the only argument; an earlier argument stays while greyed; busy cursor
  // on every display; a hidden header stays hidden.
  EXPECT_EQ(RunInChild("MenuDisplays", With(Supported, "_QOLO_ACTIVATE_NEW_UI", std::nullopt)),
            "null menu: E_FAIL/E_FAIL\n"
            "nothing: S_OK/S_FALSE busy=1 menu=[KORLUMShareToCommunityHdr] (greyed) --- asked=1/0"
            " KORLUMShareToCommunityHdr(off,visible=1,av4=1)\n"
            "another argument: KORLUMShareToCommunityHdr(off,visible=1,av4=1 Other='another module's')\n"
            "one part: S_OK/S_FALSE busy=1 menu=[KORLUMShareToCommunityHdr] --- asked=1/0"
            " KORLUMShareToCommunityHdr(on,visible=1,av4=1 SelectionList=prt-frame)\n"
            "clicked share:  SelectionList=prt-frame\n"
            "two parts: S_OK/S_FALSE busy=1 menu=[KORLUMShareToCommunityHdr] (greyed) --- asked=1/0"
            " KORLUMShareToCommunityHdr(off,visible=1,av4=1 SelectionList=prt-frame)\n"
            "one part among others: S_OK/S_FALSE busy=1 menu=[KORLUMShareToCommunityHdr] --- asked=1/0"
            " KORLUMShareToCommunityHdr(on,visible=1,av4=1 SelectionList=prt-saddle)\n"
            "nothing again: S_OK/S_FALSE busy=1 menu=[KORLUMShareToCommunityHdr] (greyed) --- asked=1/0"
            " KORLUMShareToCommunityHdr(off,visible=1,av4=1 SelectionList=prt-saddle)\n"
            "clicked greyed share: nothing started\n"
            "both hidden before: KORLUMShareToCommunityHdr(off,visible=0,av4=1 SelectionList=prt-saddle)"
            " KORLUMPublishOnQOLOERCmdHdr(on,visible=0,av4=0)\n");
}

TEST(MenuEntryPoints, ClassicUserInterfaceOnlyTheClassicEntryPointActs) {
  // Visible, enabled by at least one publishable component, "CommunityID" on every display,
  // the starter asked for on every display (the menu keeps one), no separator, no busy cursor;
  // another module's argument stays; visible again when hidden, the share header left hidden.
  EXPECT_EQ(RunInChild("MenuDisplays", With(Supported, "_QOLO_ACTIVATE_NEW_UI", "NO")),
            "null menu: E_FAIL/E_FAIL\n"
            "nothing: S_FALSE/S_OK busy=0 menu=[KORLUMPublishOnQOLOERCmdHdr] (greyed) asked=0/1"
            " KORLUMPublishOnQOLOERCmdHdr(off,visible=1,av4=1 CommunityID='Community id')\n"
            "another argument: KORLUMPublishOnQOLOERCmdHdr(off,visible=1,av4=1 CommunityID='Community id'"
            " Other='another module's')\n"
            "one part: S_FALSE/S_OK busy=0 menu=[KORLUMPublishOnQOLOERCmdHdr] asked=0/2"
            " KORLUMPublishOnQOLOERCmdHdr(on,visible=1,av4=1 CommunityID='Community id' Other='another module's')\n"
            "clicked share: nothing started\n"
            "two parts: S_FALSE/S_OK busy=0 menu=[KORLUMPublishOnQOLOERCmdHdr] asked=0/4"
            " KORLUMPublishOnQOLOERCmdHdr(on,visible=1,av4=1 CommunityID='Community id' Other='another module's')\n"
            "one part among others: S_FALSE/S_OK busy=0 menu=[KORLUMPublishOnQOLOERCmdHdr] asked=0/5"
            " KORLUMPublishOnQOLOERCmdHdr(on,visible=1,av4=1 CommunityID='Community id' Other='another module's')\n"
            "nothing again: S_FALSE/S_OK busy=0 menu=[KORLUMPublishOnQOLOERCmdHdr] (greyed) asked=0/6"
            " KORLUMPublishOnQOLOERCmdHdr(off,visible=1,av4=1 CommunityID='Community id' Other='another module's')\n"
            "clicked greyed share: nothing started\n"
            "both hidden before: KORLUMPublishOnQOLOERCmdHdr(off,visible=1,av4=1 CommunityID='Community id'"
            " Other='another module's') KORLUMShareToCommunityHdr(on,visible=0,av4=0)\n");
}

TEST(MenuEntryPoints, UnsupportedCommandKeepsTheDefaultHandlingInBothInterfaces) {
  for (const char* newUI : {"1", "0"}) {
    EnvChanges env = With(With(Supported, "_QOLO_ACTIVATE_NEW_UI", newUI), "TQOLOER_CAS_URL", std::nullopt);
    EXPECT_EQ(RunInChild("MenuDisplays", env),
              "null menu: E_FAIL/E_FAIL\n"
            "nothing: S_FALSE/S_FALSE busy=0 menu=(empty) asked=0/0\n"
            "another argument:\n"
            "one part: S_FALSE/S_FALSE busy=0 menu=(empty) asked=0/0\n"
            "clicked share: nothing started\n"
            "two parts: S_FALSE/S_FALSE busy=0 menu=(empty) asked=0/0\n"
            "one part among others: S_FALSE/S_FALSE busy=0 menu=(empty) asked=0/0\n"
            "nothing again: S_FALSE/S_FALSE busy=0 menu=(empty) asked=0/0\n"
            "clicked greyed share: nothing started\n"
            "both hidden before: KORLUMShareToCommunityHdr(on,visible=0,av4=0)"
            " KORLUMPublishOnQOLOERCmdHdr(on,visible=0,av4=0)\n")
        << newUI;
  }
}

}  // namespace
