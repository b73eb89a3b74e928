#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

class KORMetaClass;

class KORICAfrComponent;

extern ExportedByKORPlatform const IID IID_KORICAfrMenuEntryPoint;

// How a module takes part in a menu of the frame. The frame calls OnMenuCreated once when the
// entry point is attached to a menu, and OnMenuDisplayed each time the menu is about to be shown.
class ExportedByKORPlatform KORICAfrMenuEntryPoint : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();
  // The class description in the host's object dictionary (made on first call, never freed).
  static KORMetaClass* MetaObject();

  virtual HRESULT OnMenuHeadersLoaded() = 0;
  virtual HRESULT OnMenuCreated(KORICAfrComponent* menu) = 0;
  virtual HRESULT OnMenuDisplayed(KORICAfrComponent* menu) = 0;
  virtual HRESULT OnMenuItemAdded(KORICAfrComponent* item) = 0;
};

using KORICAfrMenuEntryPoint_var = KORSmartPtr<KORICAfrMenuEntryPoint>;
