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

  // The object model's questions, answered from the class description (made on first need and
  // kept in one static of the class, shared with the registration and the creator).
  static KORMetaClass* MetaObject();
  KORMetaClass* GetMetaObject() const override;
  const char* IsA() const override;
  bool IsAKindOf(const char* className) const override;

 private:
  HRESULT CloseCommand();
  HRESULT DispatchNotification(KORUnicodeString name, KORUnicodeString payload);
  // The command when it may still be called, else null.
  KORLUMShareToCommunityCmd* LiveCommand() const;
  void ShowResult(const KORUnicodeString& text);

  KORLUMShareToCommunityCmd* _Command;
  std::weak_ptr<void> _CommandAlive;
};

