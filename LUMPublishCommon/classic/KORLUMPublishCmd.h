#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORListPtrKORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORStateCommand.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include "LUMPublishCommon/modelprep/KORLUMModelPreparation.h"

class KORPathElementAgent;

// The classic publish command: a state command that takes the publishable components of the
// selection, passes an availability, a selection and a login check and an optional
// simplification state, and then exports each component and hands the file to the upload hook,
// ending with one summary notice. It is a base class: a command of another module supplies the
// login command, the connection test and the upload; the defaults log in nobody and upload
// nothing (E_NOTIMPL). Messages come from the catalog named after the command.
class ExportedByLUMPublishCommon KORLUMPublishCmd : public KORStateCommand {
 public:
  explicit KORLUMPublishCmd(const KORString& identifier);
  ~KORLUMPublishCmd() override;
  KORLUMPublishCmd(const KORLUMPublishCmd&) = delete;
  KORLUMPublishCmd& operator=(const KORLUMPublishCmd&) = delete;

  // Level 0 is "KORLUMPublishCmd"; higher levels are the base class's, one level down.
  const char* GetResourceFilename(int level) const override;
  const char* GetResourceClass(int level) const override;
  int IsOtherResourceFile(int level) const override;
  void BuildGraph() override;

 protected:
  // The login sub-command run in "DisconnectedState"; the default gives none (E_UNEXPECTED).
  virtual HRESULT BuildLoginCommand(KORStateCommand*& loginCommand);
  // Whether the user holds a session with the community server; default true.
  virtual bool IsConnected(void* data);
  // Whether the user cancelled the login; default false. No transition of this graph uses it.
  virtual bool IsConnectCanceled(void* data);
  // Whether the command may run now; default true.
  virtual bool IsCommandAvailable(void* data);
  // Uploads one exported file. A result of 0 or more is success; a failure with `errorCode`
  // E_ABORT was cancelled by the user and is not reported. The hook may write the text of the
  // final notice into `message`. Default: E_NOTIMPL.
  virtual HRESULT UploadModelToServer(const KORUnicodeString& filePath, const KORUnicodeString& displayName,
                                      const KORUnicodeString& owner, const KORUnicodeString& description,
                                      int& errorCode, KORUnicodeString& message);

  // E_FAIL, `isPublic` unchanged.
  HRESULT IsComponentPublic(bool& isPublic);

 private:
  bool AnalyseSelection(void* data);
  bool IsSelectionValid(void* data);
  bool IsDistillerAvailable(void* data);
  // The publication step: the action of the last transition.
  bool PrepareModel(void* data);
  HRESULT ReleaseList();

  KORStateCommand* _LoginCommand = nullptr;
  KORPathElementAgent* _SelectionAgent = nullptr;
  // The simplification services and the distiller references saved on the way, deleted from
  // the product data when the command goes.
  KORLUMModelPreparation _Preparation{KORLUMPreparationVariant::Classic};
  KORListPtrKORIPLMComponent _SelectedComponents;  // one reference each
};
