#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORListPtrKORIPLMComponent.h>

#include "LUMPublishCommon/menus/KORLUMPublishMenuEntryPointBase.h"

// Puts the share-to-community command into the menus while the new user interface is on: the
// header is created once with its starter and separator, enabled when exactly one publishable
// component is selected, and that component goes to the command as "SelectionList".
class ExportedByLUMPublishCommon KORLUMShareToCommunityMenuEntryPoints : public KORLUMPublishMenuEntryPointBase {
 public:
  KORLUMShareToCommunityMenuEntryPoints();
  ~KORLUMShareToCommunityMenuEntryPoints() override;
  KORLUMShareToCommunityMenuEntryPoints(const KORLUMShareToCommunityMenuEntryPoints&) = delete;
  KORLUMShareToCommunityMenuEntryPoints& operator=(const KORLUMShareToCommunityMenuEntryPoints&) = delete;

  HRESULT OnMenuDisplayed(KORICAfrComponent* menu) override;

  // The object model's questions, answered from the class description (made on first need and
  // kept in one static of the class, shared with the registration and the creator).
  static KORMetaClass* MetaObject();
  KORMetaClass* GetMetaObject() const;
  const char* IsA() const;
  bool IsAKindOf(const char* className) const;

 private:
  // Refills the selection list from the current selection; true when it holds exactly one
  // component (kept), false otherwise (the list is emptied).
  bool ComputeSelectionList();
  void ReleaseSelectionList();

  KORListPtrKORIPLMComponent _SelectionList;  // one reference each
};
