/*
 * Builds and runs the state graph of the classic publish command. The graph gathers the selection,
 * then checks availability, selection and login in turn, and its last transition runs
 * `PrepareModel`. `AnalyseSelection` fills `_SelectedComponents` on the first transition, and the
 * later selection check and the publication step both read that list. The virtual hooks answer the
 * login and availability conditions, so a derived command changes the path without rebuilding the
 * graph. The simplification state is added only when the connected provider allows it.
 */
#include "LUMPublishCommon/classic/KORLUMPublishCmd.h"

#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORCommandDeletion.h>
#include <LUMPublishCommon/platform/KORFrmEditor.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORIPLMNavOccurrence.h>
#include <LUMPublishCommon/platform/KORPathElementAgent.h>

#include "LUMPublishCommon/settings/KORLUMPublishServices.h"

namespace {

constexpr const char* ResourceName = "KORLUMPublishCmd";
// Behaviour words of the frame, passed as they are.
constexpr int CommandBehaviour = 0x40;
constexpr int SelectionAgentBehaviour = 0xA40800;

}  // namespace

// The command holds no agents or services yet; `BuildGraph` creates them, which is why the
// destructor tests each pointer before letting it go.
KORLUMPublishCmd::KORLUMPublishCmd(const KORString& identifier) : KORStateCommand(identifier, CommandBehaviour, 0) {}

KORLUMPublishCmd::~KORLUMPublishCmd() {
  ReleaseList();
  // `std::exchange` clears the member before the agent is told to go, so no stale pointer stays
  // behind. The agent is asked for a delayed destruction and not deleted directly.
  if (_SelectionAgent) std::exchange(_SelectionAgent, nullptr)->RequestDelayedDestruction();
  if (_LoginCommand) KORCommandDeletion(std::exchange(_LoginCommand, nullptr));
  // The destructor of `_Preparation` would do this too, but later. Calling it here fixes its place
  // after the agent and the login command; the second call then finds nulls and an empty list.
  _Preparation.ReleaseServicesAndTemporaryObjects();
}

// Level 0 or below is answered here, and a higher level is passed on reduced by one: level 2
// reaches the base class as level 1. The next two methods count the same way.
const char* KORLUMPublishCmd::GetResourceFilename(int level) const {
  return level <= 0 ? ResourceName : KORStateCommand::GetResourceFilename(level - 1);
}

const char* KORLUMPublishCmd::GetResourceClass(int level) const {
  return level <= 0 ? ResourceName : KORStateCommand::GetResourceClass(level - 1);
}

int KORLUMPublishCmd::IsOtherResourceFile(int level) const {
  return level <= 0 ? 0 : KORStateCommand::IsOtherResourceFile(level - 1);
}

void KORLUMPublishCmd::BuildGraph() {
  KORDialogState* initial = GetInitialState("PublishInitialState");
  AddDialogState("NoInitialSelection");
  KORDialogState* checkAvailable = AddDialogState("CheckCommandAvailableState");
  KORDialogState* checkSelection = AddDialogState("CheckSelectionState");
  KORDialogState* checkLogin = AddDialogState("CheckLoginState");
  KORDialogState* disconnected = AddDialogState("DisconnectedState");
  KORDialogState* connected = AddDialogState("ConnectedState");
  KORDialogState* upload = AddDialogState("UploadState");

  KORDialogState* simplification = nullptr;
  // From here on the pointer also serves as the flag for simplification: the service set-up and
  // two transitions depend on it being non-null.
  if (KORLUMModelPreparation::IsSimplificationProvider()) simplification = AddDialogState("SimplificationState");

  // The hook fills a local first, so `_LoginCommand` is set only for a successful, non-null
  // result. The destructor deletes whatever is stored there.
  KORStateCommand* login = nullptr;
  if (BuildLoginCommand(login) >= 0 && login) {
    _LoginCommand = login;
    disconnected->AddAgent(_LoginCommand);
  }

  _SelectionAgent = new KORPathElementAgent("PublishPathElementAgent", KORIPLMComponent::ClassName(),
                                            SelectionAgentBehaviour);
  if (_SelectionAgent) {
    _SelectionAgent->AddElementType(KORIPLMNavOccurrence::ClassName());
    initial->AddAgent(_SelectionAgent);
    AddCSOClient(_SelectionAgent);
  }

  if (simplification) _Preparation.SetUpSimplification();

  // The action fills `_SelectedComponents` while leaving the initial state, so the list is ready
  // before `IsSelectionValid` is asked two transitions later.
  AddTransition(initial, checkAvailable, IsOutputSetCondition(_SelectionAgent),
                Action(&KORLUMPublishCmd::AnalyseSelection));
  AddTransition(checkAvailable, checkSelection, Condition(&KORLUMPublishCmd::IsCommandAvailable));
  AddTransition(checkSelection, checkLogin, Condition(&KORLUMPublishCmd::IsSelectionValid));
  AddTransition(checkLogin, connected, Condition(&KORLUMPublishCmd::IsConnected));
  AddTransition(checkLogin, disconnected, NotCondition(&KORLUMPublishCmd::IsConnected));
  // Both ways out of the disconnected state wait for the output of the login command. The
  // connection test then decides between going on and ending the command (null target).
  AddTransition(disconnected, connected,
                AndCondition(IsOutputSetCondition(_LoginCommand), Condition(&KORLUMPublishCmd::IsConnected)));
  AddTransition(disconnected, nullptr,
                AndCondition(IsOutputSetCondition(_LoginCommand), NotCondition(&KORLUMPublishCmd::IsConnected)));
  if (simplification)
    AddTransition(connected, simplification, Condition(&KORLUMPublishCmd::IsDistillerAvailable));
  // Without a simplification state the services were never set up, so `IsDistillerAvailable` is
  // false and this transition leads straight to the upload. No transition simplifies anything
  // itself; `PrepareModel` does that for each component.
  AddTransition(connected, upload, NotCondition(&KORLUMPublishCmd::IsDistillerAvailable));
  if (simplification) AddTransition(simplification, upload, Condition(&KORLUMPublishCmd::IsDistillerAvailable));
  AddTransition(upload, nullptr, Action(&KORLUMPublishCmd::PrepareModel));
}

// The failure code keeps `BuildGraph` from adding a login agent. Together with the default
// `IsConnected`, the graph goes from the login check directly to the connected state.
HRESULT KORLUMPublishCmd::BuildLoginCommand(KORStateCommand*& loginCommand) {
  loginCommand = nullptr;
  return E_UNEXPECTED;
}

bool KORLUMPublishCmd::IsConnected(void*) { return true; }
bool KORLUMPublishCmd::IsConnectCanceled(void*) { return false; }
bool KORLUMPublishCmd::IsCommandAvailable(void*) { return true; }

HRESULT KORLUMPublishCmd::UploadModelToServer(const KORUnicodeString&, const KORUnicodeString&,
                                              const KORUnicodeString&, const KORUnicodeString&, int&,
                                              KORUnicodeString&) {
  // `E_NOTIMPL` is negative and `errorCode` stays 0, so `PrepareModel` counts this default as a
  // failed upload, not as a cancelled one.
  return E_NOTIMPL;
}

HRESULT KORLUMPublishCmd::IsComponentPublic(bool&) { return E_FAIL; }

// Answers true on every path, because it is a transition action and not a check;
// `IsSelectionValid` judges the result.
bool KORLUMPublishCmd::AnalyseSelection(void*) {
  KORSO* selected = _SelectionAgent ? _SelectionAgent->GetListOfValues() : nullptr;
  if (!selected) return true;
  KORFrmEditor* editor = GetEditor();
  if (!editor) return true;
  KORCSO* cso = editor->GetCSO();
  // The agent's picks must enter the selection set first, since the supported components are read
  // back from that set and not from the agent.
  if (cso) cso->AddSO(selected, 1);
  // Emptied before refilling, so that a second run neither repeats components nor loses the
  // references of the first.
  ReleaseList();
  KORLUMPublishServices::GetSupportedComponentsInCSO(cso, _SelectedComponents);
  return true;
}

bool KORLUMPublishCmd::IsSelectionValid(void*) { return _SelectedComponents.Size() > 0; }

bool KORLUMPublishCmd::IsDistillerAvailable(void* data) {
  // Both pointers are tested before the preparation is asked, so this is false whenever the set-up
  // was skipped or stopped before the advanced services.
  return _Preparation.SimplificationServices() && _Preparation.AdvSimplificationServices() &&
         _Preparation.IsSimplificationAvailable(data);
}

HRESULT KORLUMPublishCmd::ReleaseList() {
  KORReleaseAll(_SelectedComponents);
  return S_OK;
}
