#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>

#include "LUMPublishCommon/menus/KORLUMPublishMenuEntryPointBase.h"

// Puts the header of the classic publish command into the menus while the new user interface is
// off: the header is created once and kept visible, enabled when at least one publishable
// component is selected, given the "CommunityID" argument, and its starter is inserted on
// every display. The command it starts belongs to another module.
class ExportedByLUMPublishCommon KORLUMPublishMenuEntryPoints : public KORLUMPublishMenuEntryPointBase {
 public:
  KORLUMPublishMenuEntryPoints();
  ~KORLUMPublishMenuEntryPoints() override;

  // E_FAIL for a null menu, like the share entry point.
  HRESULT OnMenuDisplayed(KORICAfrComponent* menu) override;

  // The object model's questions, answered from the class description (made on first need and
  // kept in one static of the class, shared with the registration and the creator).
  static KORMetaClass* MetaObject();
  KORMetaClass* GetMetaObject() const;
  const char* IsA() const;
  bool IsAKindOf(const char* className) const;

 private:
  static bool HasSupportedSelection();
};
