// The publication step of the classic command: export and upload each selected component, then
// one notice with the outcome.
#include <LUMPublishCommon/platform/KORApplicationFrame.h>
#include <LUMPublishCommon/platform/KORCkePLMNavPublicServices.h>
#include <LUMPublishCommon/platform/KORDlgNotify.h>
#include <LUMPublishCommon/platform/KORIPLMNavEntity.h>
#include <LUMPublishCommon/platform/KORIType.h>
#include <LUMPublishCommon/platform/KORListValKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORMsgCatalog.h>
#include <LUMPublishCommon/platform/KORPLMAliasServices.h>
#include <LUMPublishCommon/platform/KORPLMTypeH.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>
#include <LUMPublishCommon/platform/KORSysFiles.h>

#include "LUMPublishCommon/classic/KORLUMPublishCmd.h"

namespace {

constexpr unsigned InformationNotice = 0x4004000;

// Read the first time a file would be deleted, then kept for the process.
bool KeepExportedFiles() {
  // Tests whether the variable exists, not what it says. While it is set, the exported files stay
  // on disk.
  static const bool keep = KORGetEnv("ODT_DONT_OPEN_URL") != nullptr;
  return keep;
}

// The owner attribute of the component's type (when the type names one), then "V_description".
KORListValKORUnicodeString AttributeNames(KORIPLMComponent* component) {
  // The order matters: `PrepareModel` reads the owner as `values[1]` and the description as
  // `values[2]`. Without a usable type the list holds one name only.
  KORListValKORUnicodeString names;
  const KORPLMTypeH typeHandle(component);
  KORIType* type = nullptr;
  if (typeHandle.IsValid() && typeHandle.GetIType(type) >= 0 && type) {
    names.Append(KORCkePLMNavPublicServices::GetOwnerAttributeName(type));
    type->Release();
  }
  names.Append(KORUnicodeString("V_description"));
  return names;
}

}  // namespace

bool KORLUMPublishCmd::PrepareModel(void*) {
  // The connection is asked for again at the moment of publication. With no session or no
  // components the step ends without a notice.
  if (_SelectedComponents.Size() == 0 || !IsConnected(nullptr)) return true;

  const KORString catalog = GetName();
  // Shared by all uploads of the loop: text that the hook writes for one component is still there
  // for the next, and any text here takes the place of the catalog messages below.
  KORUnicodeString message;
  KORUnicodeString failures;  // one line per failed component: its first attribute value
  // The lists count from 1. `position` also goes to `ExportComponent`, which uses it to form a
  // distinct file name when the usual one is blocked.
  for (int position = 1; position <= _SelectedComponents.Size(); ++position) {
    KORIPLMComponent* component = _SelectedComponents[position];
    if (!component) continue;
    KORIPLMNavEntity_var entity(component);
    if (!entity) continue;
    KORListValKORUnicodeString values;
    entity->GetAttributeValues(AttributeNames(component), values);
    // Exactly two values are needed for the indexes below. A component that gives another number
    // is skipped and is not entered in `failures`.
    if (values.Size() != 2) continue;

    // Answers one reference for the caller even when it is `component` itself, so the release at
    // the end of the loop is due in both cases.
    KORIPLMComponent* toExport = _Preparation.SimplifyComponent(component);
    KORUnicodeString path;
    if (!toExport || _Preparation.ExportComponent(toExport, position, path) < 0) {
      failures.Append(values[1]).Append("\n");
    } else {
      KORUnicodeString displayName;
      KORPLMAliasServices::GetPLMDisplayName(toExport, displayName, 0);
      // Starts at 0 for each component, so an `E_ABORT` from an earlier upload cannot hide a later
      // failure.
      int errorCode = 0;
      const HRESULT uploaded = UploadModelToServer(path, displayName, values[1], values[2], errorCode, message);
      if (uploaded < 0 && errorCode != E_ABORT) {
        if (message.IsEmpty())
          message = KORMsgCatalog::BuildMessage(catalog, "PublicationFailed", nullptr, 0, "_PublicationFailed_");
        else
          failures.Append(values[1]).Append("\n");
      }
      // Runs after a failed upload as well. The next export normally writes to the same path, so
      // the hook must be finished with the file when it returns.
      if (!KeepExportedFiles()) KORDeleteFile(path);
    }
    if (toExport) toExport->Release();
  }

  if (message.IsEmpty() && failures.IsEmpty())
    message = KORMsgCatalog::BuildMessage(catalog, "PublicationSucceeded", nullptr, 0, "_PublicationSucceeded_");
  if (message.IsEmpty() && !failures.IsEmpty()) {
    message = KORMsgCatalog::BuildMessage(catalog, "PublicationFailedModel", nullptr, 0, "_PublicationFailedModel_");
    // Drops the last line break: with "A" and "B" failed, `failures` is "A\nB\n" of length 4, and
    // the first 3 characters give "A\nB".
    message.Append(failures.SubString(0, failures.GetLengthInChar() - 1));
  }
  if (!message.IsEmpty()) {
    if (KORApplicationFrame* frame = KORApplicationFrame::GetFrame()) {
      if (auto* notice = new KORDlgNotify(frame->GetMainWindow(), "Notif", InformationNotice)) {
        notice->DisplayBlocked(message, KORUnicodeString("Information"));
        // The notice is used until `DisplayBlocked` returns, and is then asked for a delayed
        // destruction in place of a direct delete.
        notice->RequestDelayedDestruction();
      }
    }
  }
  return true;
}
