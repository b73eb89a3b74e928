// The share upload: the local file (exported model or copy of the document's file), the login
// to the chosen server, the extension and size checks, the upload and the page's completion call.
#include <cstdint>

#include <LUMPublishCommon/platform/KORDlgServices.h>
#include <LUMPublishCommon/platform/KORIAdpPLMIdentificator.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORIPLMNavEntity.h>
#include <LUMPublishCommon/platform/KORListValKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>
#include <LUMPublishCommon/platform/KORSysFiles.h>
#include <LUMPublishCommon/platform/PLMDocImplServices.h>

#include "LUMPublishCommon/share/KORLUMDocumentFileName.h"
#include "LUMPublishCommon/share/KORLUMPlatformInstance.h"
#include "LUMPublishCommon/share/KORLUMShareToCommunityCmd.h"
#include "LUMPublishCommon/share/KORLUMUploadDoneScript.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"

HRESULT KORLUMShareToCommunityCmd::StartUpload(const KORUnicodeString& platformInstance,
                                               const KORUnicodeString& communityId,
                                               const KORUnicodeString& contentType) {
  if ((platformInstance.IsEmpty() || communityId.IsEmpty()) && !KORGetEnv("QOLO_INTERNAL_SHARE_URL")) {
    RunScript(KORUnicodeString("uploadDone(\"\",\"\",\"\");"));
    return E_FAIL;
  }
  // The page chooses the server, but the model goes only to one the host is configured for;
  // any other is told as a login that failed, before anything is prepared or sent.
  if (!platformInstance.IsEmpty() && !KORLUMIsConfiguredPlatformInstance(platformInstance)) {
    ShowError(KORString("ErrorLoginTitle"), KORString("ErrorLoginMessage"), nullptr, 0);
    return S_OK;
  }

  if (_PreparedFile.IsEmpty()) {
    if (_Documents.Size() > 0) {
      // A copy that failed (a full, missing or read-only KORTemp) ends the share here and says
      // so: with no file there is nothing to sign in for, and the page would wait for an answer.
      if (!DownloadDocument()) {
        ShowError(KORString("ErrorDocumentCopyTitle"), KORString("ErrorDocumentCopyMessage"), nullptr, 0);
        return S_OK;
      }
    } else if (PrepareModels() < 0) {
      return S_OK;  // the export failure was told
    }
  }

  auto* services = new KORLUMQoLoServices(KORUnicodeString(platformInstance), nullptr);
  if (!services) {
    ShowError(KORString("ErrorLoginTitle"), KORString("ErrorLoginMessage"), nullptr, 0);
  } else if (services->Login(1) < 0) {
    ShowError(KORString("ErrorLoginTitle"), KORString("ErrorLoginMessage"), nullptr, 0);
  } else {
    KORFileInfo info;
    if (KORFileAccess(_PreparedFile.ConvertToChar(), 4) >= 0 && KORGetFileInfo(_PreparedFile, &info) >= 0) {
      const std::uint64_t fileSize = info.Size;
      KORUnicodeString mediaType;
      int maxSize = 0;
      const HRESULT known =
          services->GetInfoFromExtension(KORDlgServices::GetFileExtensionName(_PreparedFile), mediaType, maxSize);
      // A limit of -1 (none given) reads as the largest unsigned number: it never stops a file.
      const auto limit = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxSize));
      if (known == S_FALSE) {
        ShowError(KORString("ErrorSelectionTitle"), KORString("ErrorSelectionMessage"), nullptr, 0);
      } else if (known == S_OK && fileSize > limit) {
        KORUnicodeString parameters[3];
        parameters[0] = mediaType;
        parameters[1].BuildFromNum(maxSize / 1000000, "%d");
        parameters[2].BuildFromNum(static_cast<double>(fileSize) / 1000000.0, "%g");
        ShowError(KORString("ErrorMediaSizeTitle"), KORString("ErrorMediaSizeMessage"), parameters, 3);
      } else {
        // Without the server's list the upload is tried and the server decides.
        KORUnicodeString mediaId, uploadedType, message;
        const HRESULT uploaded = services->AddMediaSync(communityId, _PreparedFile, KORUnicodeString(),
                                                        KORUnicodeString(), contentType, mediaId, uploadedType,
                                                        message);
        if (uploaded < 0 || mediaId.IsEmpty())
          ShowError(KORString("ErrorMediaCreationTitle"), KORString("ErrorMediaCreationMessage"), nullptr, 0);
        else
          RunScript(KORLUMUploadDoneScript(mediaId, communityId, contentType));
      }
    }
  }

  if (services) services->Release();
  // A document's copy goes again; an exported model stays for the next upload of this command.
  if (_Documents.Size() > 0) {
    if (!_PreparedFile.IsEmpty()) KORDeleteFile(_PreparedFile.ConvertToChar());
    _PreparedFile.Clear();
  }
  return S_OK;
}

bool KORLUMShareToCommunityCmd::DownloadDocument() {
  const KORUnicodeString directory(KORGetEnv("KORTemp"));
  KORIPLMComponent* document = _Documents[1];
  if (!document) return true;
  KORIAdpPLMIdentificator* identificator = nullptr;
  document->GetIdentificator(identificator);
  if (!identificator) return true;
  KORListValKORUnicodeString names;
  PLMDocImplServices::ListFileNames(identificator, names);
  // A name that is no plain file name, or a copy that failed, leaves no file to upload: the
  // file check then stops the flow, and nothing outside the directory (nor an older file of
  // that name) is uploaded or deleted.
  const KORUnicodeString name = names.Size() > 0 ? KORLUMDocumentFileName(names[1]) : KORUnicodeString();
  bool copied = true;
  if (!name.IsEmpty()) {
    copied = PLMDocImplServices::DownloadFile(identificator, names[1], directory) >= 0;
    KORUnicodeString* path = nullptr;
    if (copied) KORMakePath(directory, name, &path);
    if (path) {
      _PreparedFile = *path;
      delete path;
    }
  }
  identificator->Release();
  return copied;
}

HRESULT KORLUMShareToCommunityCmd::PrepareModels() {
  for (int position = 1; position <= _Models.Size(); ++position) {
    KORIPLMComponent* model = _Models[position];
    if (!model) continue;
    const KORIPLMNavEntity_var entity(model);
    if (!entity) continue;
    KORIPLMComponent* toExport = _Preparation.SimplifyComponent(model);
    KORUnicodeString path;
    const HRESULT exported = toExport ? _Preparation.ExportComponent(toExport, position, path) : E_FAIL;
    if (toExport) toExport->Release();
    if (exported < 0) {
      ShowError(KORString("PublicationFailedModelTitle"), KORString("PublicationFailedModelMessage"), nullptr, 0);
      return E_FAIL;
    }
    _PreparedFile = path;
  }
  return S_OK;
}
