#pragma once
#include "KORBaseUnknown.h"

class KORCAfrComponentControllerArg;
class KORMetaClass;

// Base of a module's component controller. The controller is the implementation object; the
// frame reaches it through KORICAfrComponentController, which QueryInterface answers with a
// forwarding object (KORCreateTIEKORICAfrComponentController) that holds a reference on the
// controller and hands each event to its HandleEvent.
class ExportedByKORPlatform KORAdapterCAfrComponentController : public KORBaseUnknown {
 public:
  KORAdapterCAfrComponentController();
  ~KORAdapterCAfrComponentController() override;
  KORAdapterCAfrComponentController(const KORAdapterCAfrComponentController&) = delete;
  KORAdapterCAfrComponentController& operator=(const KORAdapterCAfrComponentController&) = delete;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  unsigned long Release() override;

  // The base ignores every event and answers S_OK.
  virtual HRESULT HandleEvent(KORCAfrComponentControllerArg* event);

  // Type questions, as KORCommand answers them.
  virtual KORMetaClass* GetMetaObject() const;
  virtual const char* IsA() const;
  virtual bool IsAKindOf(const char* className) const;
  static const char* ClassName();
  // The class description in the host's object dictionary (made on first call, never freed).
  static KORMetaClass* MetaObject();
};
