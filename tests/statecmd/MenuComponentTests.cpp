// The frame's menu: items by name, placement by reference, entry points told on attach and on
// every display, and the adapter's default answers.
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORAfrPropertyBundle.h>
#include <LUMPublishCommon/platform/KORCAfrMenuEntryPointAdapter.h>

#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/frame/menus/KORFrmMenu.h"

namespace {

// Counts the calls and passes each one on, so the menu still gets the adapter's own answers.
struct CountingEntryPoint : KORCAfrMenuEntryPointAdapter {
  HRESULT OnMenuCreated(KORICAfrComponent* menu) override {
    ++created;
    return KORCAfrMenuEntryPointAdapter::OnMenuCreated(menu);
  }
  HRESULT OnMenuDisplayed(KORICAfrComponent* menu) override {
    ++displayed;
    return KORCAfrMenuEntryPointAdapter::OnMenuDisplayed(menu);
  }
  int created = 0, displayed = 0;
};

// Lists "name:command" pairs in menu order. An item without a command leaves nothing after its
// colon, as in "A:AHdr,ASep:,B:BHdr".
std::string Names(const KORFrmMenu& menu) {
  std::string names;
  for (const auto& item : menu.Items()) names += (names.empty() ? "" : ",") + item.name + ":" + item.command;
  return names;
}

// Checks on every call that an item is answered, also when the name exists already and the result
// is S_FALSE. The answered item carries a reference, which is released here.
HRESULT Add(KORFrmMenu& menu, const char* kind, const char* name, const char* reference, const char* command = nullptr) {
  KORAfrPropertyBundle properties;
  if (command) properties.PutKORString("Command", command);
  KORICAfrComponent* item = nullptr;
  // Starts at 7 so that the 0 expected below can only have been written by the call.
  unsigned char flag = 7;
  const HRESULT hr = menu.CreateChildComponent(item, kind, name, reference, flag, command ? &properties : nullptr);
  EXPECT_NE(item, nullptr);
  EXPECT_EQ(flag, 0);
  if (item) item->Release();
  return hr;
}

TEST(MenuComponent, AnItemNameIsHeldOnceAndItemsArePlacedAfterTheirReference) {
  KORFrmTestControls::Reset();
  auto* menu = new KORFrmMenu("Tools");
  EXPECT_EQ(Add(*menu, "KORCmdStarter", "A", "", "AHdr"), S_OK);
  EXPECT_EQ(Add(*menu, "KORCmdStarter", "B", "", "BHdr"), S_OK);
  // Names A as its reference and so lands between A and B, although B was added earlier. Items
  // with an empty reference go to the end.
  EXPECT_EQ(Add(*menu, "KORCmdSeparator", "ASep", "A"), S_OK);
  EXPECT_EQ(Add(*menu, "KORCmdStarter", "A", "", "AHdr"), S_FALSE) << "the item that exists is answered";
  EXPECT_EQ(Names(*menu), "A:AHdr,ASep:,B:BHdr");
  // The repeated request added no item but is counted.
  EXPECT_EQ(menu->Requests("A"), 2);
  EXPECT_EQ(menu->Click("ASep"), nullptr) << "a separator starts nothing";
  EXPECT_EQ(menu->Click("A"), nullptr) << "a starter without a header starts nothing";
  EXPECT_EQ(menu->Describe(), "[A] (greyed) --- [B] (greyed)");
  menu->Release();
}

TEST(MenuComponent, EntryPointsAreToldOnceWhenAttachedAndAtEveryDisplay) {
  KORFrmTestControls::Reset();
  auto* entryPoint = new CountingEntryPoint;
  auto* menu = new KORFrmMenu("Tools");
  menu->AttachEntryPoint(entryPoint);
  for (int i = 0; i < 3; ++i) menu->Display();
  EXPECT_EQ(entryPoint->created, 1);
  EXPECT_EQ(entryPoint->displayed, 3);
  int shown = 0;
  // Each comparison adds 0 or 1; a display of a menu without items is journaled with the text
  // "(empty)".
  for (const auto& e : KORFrmJournal::Entries()) shown += e.kind == KORFrmJournal::Kind::Menu && e.text == "(empty)";
  EXPECT_EQ(shown, 3);

  // The adapter's defaults: nothing added to a menu, a null menu refused.
  EXPECT_EQ(entryPoint->OnMenuHeadersLoaded(), S_OK);
  // The qualified calls bypass the overrides, so the adapter answers directly and the counters
  // stay as they are.
  EXPECT_EQ(entryPoint->KORCAfrMenuEntryPointAdapter::OnMenuDisplayed(menu), S_FALSE);
  EXPECT_EQ(entryPoint->KORCAfrMenuEntryPointAdapter::OnMenuDisplayed(nullptr), E_FAIL);
  EXPECT_EQ(entryPoint->KORCAfrMenuEntryPointAdapter::OnMenuCreated(nullptr), E_FAIL);
  KORICAfrMenuEntryPoint_var asInterface(static_cast<KORBaseUnknown*>(entryPoint));
  EXPECT_EQ(asInterface.get(), static_cast<KORICAfrMenuEntryPoint*>(entryPoint));
  // Lets go of the entry point while it still exists; at the end of the scope the Release below
  // would already have run.
  asInterface = nullptr;
  menu->Release();
  entryPoint->Release();
}

}  // namespace
