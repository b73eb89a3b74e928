#pragma once
#include <optional>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORICAfrComponent.h>
#include <LUMPublishCommon/platform/KORICAfrComponentController.h>
#include <LUMPublishCommon/platform/KORListValKORBaseUnknown_var.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include "host/frame/components/KORCAfrTextProperty.h"

// A component of the stand-in frame: a node of the component tree with its kind, text
// properties, visibility, controller and attached object. Parents hold their children.
// Exported with the menus built on it. Interactive thread only.
class ExportedByKORPlatform KORCAfrFrameComponent : public KORICAfrComponent {
 public:
  KORCAfrFrameComponent(std::string name, std::string kind);
  ~KORCAfrFrameComponent() override;
  KORCAfrFrameComponent(const KORCAfrFrameComponent&) = delete;
  KORCAfrFrameComponent& operator=(const KORCAfrFrameComponent&) = delete;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  // The object model's counting, told to the journal when a test asks.
  unsigned long Release() override;

  KORString GetComponentName() override;
  HRESULT CreateChildComponent(KORICAfrComponent*& item, const KORString& kind, const KORString& name,
                               const KORString& referenceName, unsigned char& flag,
                               const KORAfrPropertyBundle* properties) override;
  HRESULT RefreshComponent() override;
  HRESULT GetChildComponent(KORICAfrComponent*& child, const KORString& name) override;
  HRESULT GetComponentProperty(const KORString& name, KORICAfrProperty*& property) override;
  HRESULT SetVisible(unsigned char visible) override;
  unsigned char IsVisible() override;
  HRESULT AttachController(KORICAfrComponentController* controller) override;
  HRESULT AttachObject(const KORBaseUnknown_var& object) override;

  // --- The host's side

  const std::string& Kind() const { return _Kind; }
  // The registered instance above it and the names down to it: "LUMWebSharePanel/CommunityUrlViewer".
  std::string Path() const;
  void Rename(std::string name) { _Name = std::move(name); }
  // Tells the journal of a call made on this component, when a test asks for calls.
  void JournalCall(const char* call) const;
  // A new top-level component starts hidden, without telling anyone.
  void StartHidden() { _Visible = false; }
  // Appends a child after `referenceName` (empty or unknown: at the end).
  void AddChild(KORCAfrFrameComponent* child, const std::string& referenceName = {});
  void AddTextProperty(const std::string& name, const KORUnicodeString& value = {});
  const std::vector<KORSmartPtr<KORCAfrFrameComponent>>& Children() const { return _Children; }
  // Marks this component and everything it holds as living until the process ends.
  void DeclareProcessLifetime();
  // The value of "KORCEF_AUTOLOGIN" when the frame instantiated this component, which is when an
  // embedded viewer reads it; nullopt when it was unset.
  const std::optional<std::string>& AutoLoginAtCreation() const { return _AutoLoginAtCreation; }
  void NoteAutoLoginAtCreation(std::optional<std::string> value) { _AutoLoginAtCreation = std::move(value); }

  // Hands an event to the controller of the nearest component, from this one up, that has one.
  // Answers the controller's result, or S_FALSE when no component has a controller.
  HRESULT SendEvent(const KORString& eventId, const KORListValKORBaseUnknown_var& arguments);
  // The results of the controllers to the events this component sent, in order.
  const std::vector<HRESULT>& ControllerResults() const { return _ControllerResults; }

  // Called by a property of this component after its value changed.
  virtual void OnPropertyChanged(const std::string& name, const KORUnicodeString& value);

 protected:
  // The component or one above it was shown or hidden.
  virtual void OnShownChanged(bool shown);
  bool IsShown() const;

 private:
  KORICAfrComponentController* NearestController() const;
  void TellShown();

  std::string _Name;
  std::string _Kind;
  KORCAfrFrameComponent* _Parent = nullptr;
  std::vector<KORSmartPtr<KORCAfrFrameComponent>> _Children;
  std::vector<KORSmartPtr<KORCAfrTextProperty>> _Properties;
  bool _Visible = true;
  bool _ProcessLifetime = false;
  KORICAfrComponentController_var _Controller;
  KORBaseUnknown_var _Object;
  std::vector<HRESULT> _ControllerResults;
  std::optional<std::string> _AutoLoginAtCreation;
};
