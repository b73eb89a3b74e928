/*
 * Keeps a tree in which parents hold counted references to their children and children point back
 * with a plain pointer. Paths, effective visibility and the controller for an event are found by
 * walking up; shown or hidden notices and the process-lifetime mark travel down. SendEvent passes
 * an event to the nearest controller and records its answer. Calls and releases are journalled
 * only when the journal asks for them.
 */
#include "host/frame/components/KORCAfrFrameComponent.h"

#include <algorithm>

#include <LUMPublishCommon/platform/KORAfrPropertyBundle.h>
#include <LUMPublishCommon/platform/KORCAfrComponentControllerArg.h>
#include <LUMPublishCommon/platform/KORProcessLifetime.h>

#include "host/frame/window/KORFrmJournal.h"

KORCAfrFrameComponent::KORCAfrFrameComponent(std::string name, std::string kind)
    : _Name(std::move(name)), _Kind(std::move(kind)) {}

KORCAfrFrameComponent::~KORCAfrFrameComponent() {
  // A caller may still hold a property or child after this component has gone. Clearing the back
  // pointers keeps their later OwnerPath and Path calls from following a dangling one.
  for (auto& property : _Properties) property->ForgetOwner();
  for (auto& child : _Children) child->_Parent = nullptr;
}

HRESULT KORCAfrFrameComponent::QueryInterface(const IID& iid, void** out) {
  return KORQueryAs<KORICAfrComponent, KORBaseUnknown>(this, iid, out);
}

unsigned long KORCAfrFrameComponent::Release() {
  if (!KORFrmJournal::TellsReleases()) return KORICAfrComponent::Release();
  const std::string path = Path();  // the component may be gone after the release
  const unsigned long left = KORICAfrComponent::Release();
  KORFrmJournal::AddRelease(path, "Release, " + std::to_string(left) + " left");
  return left;
}

KORString KORCAfrFrameComponent::GetComponentName() { return KORString(_Name); }

HRESULT KORCAfrFrameComponent::CreateChildComponent(KORICAfrComponent*& item, const KORString& kind,
                                                    const KORString& name, const KORString& referenceName,
                                                    unsigned char& flag, const KORAfrPropertyBundle* properties) {
  item = nullptr;
  flag = 0;
  if (kind.IsEmpty() || name.IsEmpty()) return E_INVALIDARG;
  KORSmartPtr<KORCAfrFrameComponent> child;
  child.adopt(new KORCAfrFrameComponent(name.Str(), kind.Str()));
  if (!child) return E_OUTOFMEMORY;
  // An item knows the properties it was made with, as texts ("Command" of a starter).
  static const char* const known[] = {"Command", "Title", "Icon"};
  // Other names in the bundle are ignored, and a name the bundle lacks adds no property, so
  // GetComponentProperty fails for it later.
  for (const char* propertyName : known) {
    KORString value;
    if (properties && properties->GetKORString(propertyName, value) >= 0)
      child->AddTextProperty(propertyName, KORUnicodeString(value.Str()));
  }
  AddChild(child.get(), referenceName.Str());
  // The parent took its own reference in AddChild; the creation reference goes to the caller.
  item = child.detach();
  return S_OK;
}

HRESULT KORCAfrFrameComponent::RefreshComponent() {
  // Nothing to redraw here; the journal shows that it was asked.
  JournalCall("RefreshComponent");
  return S_OK;
}

HRESULT KORCAfrFrameComponent::GetChildComponent(KORICAfrComponent*& child, const KORString& name) {
  child = nullptr;
  for (auto& c : _Children) {
    // Looks at direct children only. Names are not checked for uniqueness when children are added,
    // so the first in order is the one found.
    if (c->_Name == name.Str()) {
      child = c.get();
      child->AddRef();
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT KORCAfrFrameComponent::GetComponentProperty(const KORString& name, KORICAfrProperty*& property) {
  property = nullptr;
  for (auto& p : _Properties) {
    if (p->GetPropertyName() == name) {
      property = p.get();
      property->AddRef();
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT KORCAfrFrameComponent::SetVisible(unsigned char visible) {
  JournalCall(visible ? "SetVisible 1" : "SetVisible 0");
  // What counts is the effective state, not the flag. Under a hidden parent, SetVisible(1) sets
  // _Visible, but IsShown is false before and after, so nothing is journalled as shown; the notice
  // comes when the parent appears.
  const bool wasShown = IsShown();
  _Visible = visible != 0;
  if (IsShown() != wasShown) {
    KORFrmJournal::Add({KORFrmJournal::Kind::PanelVisible, Path(), "", IsShown() ? "shown" : "hidden", 0});
    TellShown();
  }
  return S_OK;
}

// Answers the effective state: a component set visible under a hidden parent still gives 0.
unsigned char KORCAfrFrameComponent::IsVisible() { return IsShown() ? 1 : 0; }

HRESULT KORCAfrFrameComponent::AttachController(KORICAfrComponentController* controller) {
  // The controller is the module's object: it stays counted even when this component lives
  // until the process ends. An earlier one being released here is in no call of ours: events
  // hold their controller while it runs.
  JournalCall("AttachController");
  _Controller = controller;
  return S_OK;
}

HRESULT KORCAfrFrameComponent::AttachObject(const KORBaseUnknown_var& object) {
  JournalCall("AttachObject");
  _Object = object;
  return S_OK;
}

void KORCAfrFrameComponent::JournalCall(const char* call) const {
  if (KORFrmJournal::TellsCalls()) KORFrmJournal::AddComponentCall(Path(), call);
}

std::string KORCAfrFrameComponent::Path() const { return _Parent ? _Parent->Path() + "/" + _Name : _Name; }

void KORCAfrFrameComponent::AddChild(KORCAfrFrameComponent* child, const std::string& referenceName) {
  if (!child) return;
  child->_Parent = this;
  auto at = std::find_if(_Children.begin(), _Children.end(), [&](const auto& c) { return c->_Name == referenceName; });
  // With children A, B, C and the reference name B, `at` is index 1 and the insertion happens at
  // index 2, giving A, B, new, C.
  _Children.insert(at == _Children.end() ? _Children.end() : at + 1, KORSmartPtr<KORCAfrFrameComponent>(child));
  // A child added after the tree was marked would otherwise miss the mark.
  if (_ProcessLifetime) child->DeclareProcessLifetime();
}

void KORCAfrFrameComponent::AddTextProperty(const std::string& name, const KORUnicodeString& value) {
  KORSmartPtr<KORCAfrTextProperty> property;
  // The property gets its owner as a plain pointer, so the two do not keep each other alive.
  property.adopt(new KORCAfrTextProperty(this, name, value));
  if (!property) return;
  if (_ProcessLifetime) KORDeclareProcessLifetime(property.get());
  _Properties.push_back(property);
}

void KORCAfrFrameComponent::DeclareProcessLifetime() {
  // The flag makes later AddChild and AddTextProperty calls mark what they add. The attached
  // object, like the controller, is left out of the mark.
  _ProcessLifetime = true;
  KORDeclareProcessLifetime(this);
  for (auto& p : _Properties) KORDeclareProcessLifetime(p.get());
  for (auto& c : _Children) c->DeclareProcessLifetime();
}

KORICAfrComponentController* KORCAfrFrameComponent::NearestController() const {
  // The search starts at the component itself, so its own controller takes precedence over one
  // attached higher up.
  for (const KORCAfrFrameComponent* c = this; c; c = c->_Parent)
    if (c->_Controller) return c->_Controller.get();
  return nullptr;
}

HRESULT KORCAfrFrameComponent::SendEvent(const KORString& eventId, const KORListValKORBaseUnknown_var& arguments) {
  // Held for the call: the controller may attach another one, or end the panel's use.
  KORICAfrComponentController_var controller = NearestController();
  // The handler may drop the last outside reference to this component. Without `self`, the result
  // would then be stored in a destroyed object, and the event's uncounted source pointer would
  // dangle during the call.
  KORSmartPtr<KORCAfrFrameComponent> self(this);
  if (!controller) {
    KORFrmJournal::Add({KORFrmJournal::Kind::Component, Path(), "", "event " + eventId.Str() + " dropped: no controller", 0});
    return S_FALSE;
  }
  KORSmartPtr<KORCAfrComponentControllerArg> event;
  event.adopt(new KORCAfrComponentControllerArg(eventId, arguments, this));
  if (!event) return E_OUTOFMEMORY;
  const HRESULT result = controller->HandleEvent(event.get());
  // Dropped events leave no entry here. That tells them apart from a controller that itself
  // answers S_FALSE, since SendEvent returns the same value for both.
  _ControllerResults.push_back(result);
  return result;
}

void KORCAfrFrameComponent::OnPropertyChanged(const std::string&, const KORUnicodeString&) {}

void KORCAfrFrameComponent::OnShownChanged(bool) {}

// One hidden component anywhere on the way to the root makes the answer false.
bool KORCAfrFrameComponent::IsShown() const { return _Visible && (!_Parent || _Parent->IsShown()); }

void KORCAfrFrameComponent::TellShown() {
  OnShownChanged(IsShown());
  // A child with its own flag off was hidden before and stays hidden, so it and everything below
  // it need no notice. With A visible and B hidden, only A's branch is told.
  for (auto& c : _Children)
    if (c->_Visible) c->TellShown();
}
