#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORCAfrMenuEntryPointAdapter.h>

// Puts the header of the classic publish command into the menus while the new user interface is
// off: the header is created once and kept visible, enabled when at least one publishable
// component is selected, given the "CommunityID" argument, and its starter is inserted on
// every display. The command it starts belongs to another module.
class ExportedByLUMPublishCommon KORLUMPublishMenuEntryPoints : public KORCAfrMenuEntryPointAdapter {
 public:
  KORLUMPublishMenuEntryPoints();
  ~KORLUMPublishMenuEntryPoints() override;

  HRESULT OnMenuCreated(KORICAfrComponent* menu) override;
  // E_FAIL for a null menu, like the share entry point.
  HRESULT OnMenuDisplayed(KORICAfrComponent* menu) override;

 private:
  static bool HasSupportedSelection();
};
