#pragma once
#include "KORICAfrMenuEntryPoint.h"

class KORMetaClass;

// The frame's default menu entry point: it leaves the menu as the frame built it. Module entry
// points derive from it and call its operations where they keep the default.
class ExportedByKORPlatform KORCAfrMenuEntryPointAdapter : public KORICAfrMenuEntryPoint {
 public:
  KORCAfrMenuEntryPointAdapter();
  ~KORCAfrMenuEntryPointAdapter() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;

  static const char* ClassName();
  // The class description in the host's object dictionary (made on first call, never freed).
  static KORMetaClass* MetaObject();

  // S_OK.
  HRESULT OnMenuHeadersLoaded() override;
  // S_OK; E_FAIL for a null menu.
  HRESULT OnMenuCreated(KORICAfrComponent* menu) override;
  // S_FALSE: the entry point adds nothing and the menu is shown as it is; E_FAIL for a null
  // menu.
  HRESULT OnMenuDisplayed(KORICAfrComponent* menu) override;
  // S_OK.
  HRESULT OnMenuItemAdded(KORICAfrComponent* item) override;
};
