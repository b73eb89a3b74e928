#pragma once
#include <memory>

#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORAdapterCAfrComponentController.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

class KORICAfrComponentController;
class KORLUMShareToCommunityCmd;

// The share panel's controller: decodes the page's script notifications and turns them, and the
// panel's own events, into calls on the share command. It does not own its command; it learns
// from the command's alive token when the command has ended and then ignores every event.
class ExportedByLUMPublishCommon KORLUMShareToCommunityController : public KORAdapterCAfrComponentController {
 public:
  explicit KORLUMShareToCommunityController(KORLUMShareToCommunityCmd* command);
  ~KORLUMShareToCommunityController() override;

  // S_OK for every handled or ignored event; E_FAIL for a null event and for "NavigationError".
  HRESULT HandleEvent(KORCAfrComponentControllerArg* event) override;

 private:
  HRESULT CloseCommand();
  HRESULT DispatchNotification(KORUnicodeString name, KORUnicodeString payload);
  // The command when it may still be called, else null.
  KORLUMShareToCommunityCmd* LiveCommand() const;
  void ShowResult(const KORUnicodeString& text);

  KORLUMShareToCommunityCmd* _Command;
  std::weak_ptr<void> _CommandAlive;
};

// The forwarding object through which the frame reaches the controller's HandleEvent. `tie`
// receives it with one reference for the caller; E_INVALIDARG for a null controller.
ExportedByLUMPublishCommon HRESULT CreateTIEKORICAfrComponentControllerKORLUMShareToCommunityController(
    KORLUMShareToCommunityController* controller, KORICAfrComponentController*& tie);
