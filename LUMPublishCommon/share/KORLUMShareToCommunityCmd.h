#pragma once
#include <memory>

#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORCommand.h>
#include <LUMPublishCommon/platform/KORListPtrKORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORListValKORBaseUnknown_var.h>
#include <LUMPublishCommon/platform/KORString.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include "LUMPublishCommon/modelprep/KORLUMModelPreparation.h"

class KORICAfrComponent;

// The share-to-community command: started from the share menu entry with the selection, it
// checks what was chosen, shows the community's share page in the web panel and waits for the
// page. The page's notifications come back through KORLUMShareToCommunityController, which calls
// StartUpload, ChangePlatform and ClosePanel. The command ends when its panel closes.
//
// One class in three files: KORLUMShareToCommunityCmd.cpp (construction, activation and its
// checks, the ending, the error notice), KORLUMShareToCommunityPanel.cpp (the web panel: showing
// the page, switching server, the completion script) and KORLUMShareToCommunityUpload.cpp (the
// local file, the login, the extension and size checks, the upload).
class ExportedByLUMPublishCommon KORLUMShareToCommunityCmd : public KORCommand {
 public:
  KORLUMShareToCommunityCmd();
  ~KORLUMShareToCommunityCmd() override;

  KORStatusChangeRC Activate(KORCommand* fromClient, KORNotification* notification) override;

  // Hides the panel and ends the command. Always S_OK.
  HRESULT ClosePanel();
  // Shows the share page of another server in the panel. Always S_OK.
  HRESULT ChangePlatform(const KORUnicodeString& address);
  // Prepares the file, logs in to the chosen server, checks the file against the server's
  // extensions and limits, uploads it and calls the page back. E_FAIL when refused for missing
  // values, S_OK otherwise (failures are told to the user).
  HRESULT StartUpload(const KORUnicodeString& platformInstance, const KORUnicodeString& communityId,
                      const KORUnicodeString& contentType);

  // Lives exactly as long as the command may be called: it expires when the command ends, so a
  // controller that outlives its command (the panel keeps it) can tell.
  std::weak_ptr<void> AliveToken() const { return _Alive; }

 private:
  void SplitSelection();
  bool CheckSelection();
  void ReleaseLists();
  int ShowError(const KORString& titleKey, const KORString& messageKey, const KORUnicodeString* parameters,
                int parameterCount);

  int OpenPanel();
  HRESULT RunScript(KORUnicodeString script);
  void SetPageAddress(KORICAfrComponent* panel, const KORUnicodeString& address);
  void BindController(KORICAfrComponent* panel);

  HRESULT PrepareModels();
  // Copies the document's file into KORTemp and makes it `_PreparedFile`; false when the copy
  // was tried and failed (nothing of it stays behind).
  bool DownloadDocument();

  KORListPtrKORIPLMComponent _Models;
  KORListPtrKORIPLMComponent _Documents;
  // The simplification services and the temporary distiller references of this command.
  KORLUMModelPreparation _Preparation{KORLUMPreparationVariant::Share};
  KORString _PanelName{"LUMWebSharePanel"};
  KORUnicodeString _PreparedFile;
  KORListValKORBaseUnknown_var _SelectionList;
  std::shared_ptr<void> _Alive;
};

// The frame creates the command through this factory; null when no memory was obtained.
extern "C" ExportedByLUMPublishCommon KORCommand* fctCreateKORLUMShareToCommunityCmd();
