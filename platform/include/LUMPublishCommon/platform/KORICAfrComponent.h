#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"
#include "KORString.h"

class KORAfrPropertyBundle;
class KORICAfrComponentController;
class KORICAfrProperty;

extern ExportedByKORPlatform const IID IID_KORICAfrComponent;

// A component of the frame: a menu, a panel, a web viewer, or an item in them. Components form
// a tree; events of a component go to the controller attached to it.
class ExportedByKORPlatform KORICAfrComponent : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  virtual KORString GetComponentName() = 0;

  // Creates a child item of the given kind ("KORCmdStarter", "KORCmdSeparator") and name, placed
  // after the child named `referenceName` (empty: at the end). `flag` is reserved and set to 0
  // by the frame. `properties` may be null. `item` receives the new child with one reference for
  // the caller, or null on failure.
  virtual HRESULT CreateChildComponent(KORICAfrComponent*& item, const KORString& kind, const KORString& name,
                                       const KORString& referenceName, unsigned char& flag,
                                       const KORAfrPropertyBundle* properties = nullptr) = 0;
  // Redraws the component after it or its children changed.
  virtual HRESULT RefreshComponent() = 0;
  // The direct child of that name, with one reference for the caller; E_FAIL and null when
  // there is none.
  virtual HRESULT GetChildComponent(KORICAfrComponent*& child, const KORString& name) = 0;
  // The property of that name, with one reference for the caller; E_FAIL and null when the
  // component has none.
  virtual HRESULT GetComponentProperty(const KORString& name, KORICAfrProperty*& property) = 0;

  // 1 shows the component, 0 hides it.
  virtual HRESULT SetVisible(unsigned char visible) = 0;
  virtual unsigned char IsVisible() = 0;

  // Attaches the controller that receives the component's events, in place of an earlier one.
  // The component holds a reference on it until another controller is attached or the
  // component goes. Null detaches.
  virtual HRESULT AttachController(KORICAfrComponentController* controller) = 0;
  // Attaches a model object the component shows (an empty handle: none). The component holds a
  // reference on it.
  virtual HRESULT AttachObject(const KORBaseUnknown_var& object) = 0;
};

using KORICAfrComponent_var = KORSmartPtr<KORICAfrComponent>;
