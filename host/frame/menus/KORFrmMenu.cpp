/*
 * Turns the child components of a menu into what a person sees and can start. Entry points hear of
 * the menu when attached and before each display. The items themselves live in the base class;
 * their "Command" property is read afresh each time and leads through the header list to a header,
 * which Click starts and Describe turns into text.
 */
#include "host/frame/menus/KORFrmMenu.h"

#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCommandHeader.h>
#include <LUMPublishCommon/platform/KORICAfrMenuEntryPoint.h>
#include <LUMPublishCommon/platform/KORICAfrProperty.h>

#include <algorithm>

#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/headers/KORFrmHeaders.h"

namespace {

// A missing or unreadable property gives an empty string, since `value` is then never filled.
std::string CommandOf(KORCAfrFrameComponent& item) {
  KORICAfrProperty* property = nullptr;
  if (item.GetComponentProperty("Command", property) < 0 || !property) return {};
  KORBaseUnknown_var boxed;
  KORUnicodeString value;
  if (property->GetPropertyValue(boxed) >= 0) KORBoxingOfKORUnicodeString::Unbox(boxed, value);
  property->Release();
  return value.Utf8();
}

}  // namespace

KORFrmMenu::KORFrmMenu(std::string name) : KORCAfrFrameComponent(std::move(name), "Menu") {}

KORFrmMenu::~KORFrmMenu() {
  for (auto it = _EntryPoints.rbegin(); it != _EntryPoints.rend(); ++it) (*it)->Release();
}

HRESULT KORFrmMenu::CreateChildComponent(KORICAfrComponent*& item, const KORString& kind, const KORString& name,
                                         const KORString& referenceName, unsigned char& flag,
                                         const KORAfrPropertyBundle* properties) {
  // Counted before the lookup, so repeats count too: three requests for "Open" leave one item and
  // make Requests("Open") answer 3.
  auto request = std::find_if(_Requests.begin(), _Requests.end(), [&](const auto& r) { return r.first == name.Str(); });
  if (request == _Requests.end())
    _Requests.emplace_back(name.Str(), 1);
  else
    ++request->second;
  if (GetChildComponent(item, name) >= 0) {
    flag = 0;
    return S_FALSE;
  }
  return KORCAfrFrameComponent::CreateChildComponent(item, kind, name, referenceName, flag, properties);
}

HRESULT KORFrmMenu::RefreshComponent() {
  ++_Refreshes;
  return S_OK;
}

void KORFrmMenu::AttachEntryPoint(KORICAfrMenuEntryPoint* entryPoint) {
  if (!entryPoint) return;
  entryPoint->AddRef();
  _EntryPoints.push_back(entryPoint);
  // Called last, when the entry point is already held and listed.
  entryPoint->OnMenuCreated(this);
}

void KORFrmMenu::Display() {
  // Held for the walk: an entry point may do anything, even to this menu.
  KORSmartPtr<KORCAfrFrameComponent> self(this);
  // A copy, because an entry point that attaches another one would grow _EntryPoints and
  // invalidate the iteration. The newcomer is first told at the next Display.
  const std::vector<KORICAfrMenuEntryPoint*> entryPoints = _EntryPoints;
  for (KORICAfrMenuEntryPoint* entryPoint : entryPoints) entryPoint->OnMenuDisplayed(this);
  // Written after the walk, so items added by the entry points are included.
  KORFrmJournal::Add({KORFrmJournal::Kind::Menu, Path(), "", Describe(), 0});
}

KORCommand* KORFrmMenu::Click(const std::string& itemName) {
  for (const auto& child : Children()) {
    // An item of another kind with the same name is passed over, and the search goes on.
    if (child->GetComponentName().Str() != itemName || child->Kind() != "KORCmdStarter") continue;
    KORCommandHeader* header = KORCommandHeader::GetHeaderFromList(CommandOf(*child), 0);
    // The first matching starter decides: without a header the answer is null, and no later item
    // is tried.
    return header ? KORFrmHeaders::Start(header) : nullptr;
  }
  return nullptr;
}

std::vector<KORFrmMenu::Item> KORFrmMenu::Items() const {
  std::vector<Item> items;
  for (const auto& child : Children())
    items.push_back({child->Kind(), child->GetComponentName().Str(), CommandOf(*child)});
  return items;
}

int KORFrmMenu::Requests(const std::string& itemName) const {
  for (const auto& [name, count] : _Requests)
    if (name == itemName) return count;
  return 0;
}

std::string KORFrmMenu::Describe() const {
  std::string text;
  for (const Item& item : Items()) {
    if (!text.empty()) text += " ";
    if (item.kind == "KORCmdSeparator") {
      text += "---";
      continue;
    }
    const KORCommandHeader* header = KORCommandHeader::GetHeaderFromList(item.command, 0);
    if (header && !header->GetVisibility()) continue;
    text += "[" + item.name + "]";
    // A command with no header is shown greyed rather than left out; only a header that is found
    // and hidden drops its item.
    if (!header || !header->IsAvailable()) text += " (greyed)";
  }
  return text.empty() ? "(empty)" : text;
}
