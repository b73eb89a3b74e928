#pragma once
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

#include "host/frame/components/KORCAfrFrameComponent.h"

class KORCommand;
class KORICAfrMenuEntryPoint;

// A menu of the frame. Module entry points attached to it are told when it is created and each
// time it is about to be shown, and fill it with command starters and separators. A person's
// click on a starter starts the command of the header its "Command" property names.
// Interactive thread only.
class ExportedByKORPlatform KORFrmMenu : public KORCAfrFrameComponent {
 public:
  explicit KORFrmMenu(std::string name);
  ~KORFrmMenu() override;

  // Asking for an item under a name the menu holds already answers that item (S_FALSE): the
  // menu never shows two items of one name.
  HRESULT CreateChildComponent(KORICAfrComponent*& item, const KORString& kind, const KORString& name,
                               const KORString& referenceName, unsigned char& flag,
                               const KORAfrPropertyBundle* properties) override;
  HRESULT RefreshComponent() override;

  // The menu holds a reference on the entry point and calls its OnMenuCreated.
  void AttachEntryPoint(KORICAfrMenuEntryPoint* entryPoint);
  // Shows the menu: OnMenuDisplayed on every entry point, in the order attached; then the items
  // as a person sees them go to the journal.
  void Display();
  // A click on the item of that name: a starter whose header is available and visible starts
  // its command (no reference for the caller); anything else starts nothing and answers null.
  KORCommand* Click(const std::string& itemName);

  struct Item {
    std::string kind, name, command;
  };
  std::vector<Item> Items() const;
  // How often an item of that name was asked for, and how often the menu was refreshed.
  int Requests(const std::string& itemName) const;
  int Refreshes() const { return _Refreshes; }
  // One line per item, as the journal shows them: "[Header] (greyed)", "[Header]", "---".
  std::string Describe() const;

 private:
  std::vector<KORICAfrMenuEntryPoint*> _EntryPoints;  // one reference each
  std::vector<std::pair<std::string, int>> _Requests;
  int _Refreshes = 0;
};
