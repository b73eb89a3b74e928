// Stored files of documents, kept in the vault folder of the product file.
#include <LUMPublishCommon/platform/KORSysFiles.h>
#include <LUMPublishCommon/platform/PLMDocImplServices.h>

#include <algorithm>

#include "host/plm/KORPLMHostState.h"

namespace {

// Null covers several cases: no identificator or one of another class, no current database, an
// unknown identifier, or an object that is not a document.
KORPLMDocumentObject* DocumentOf(KORIAdpPLMIdentificator* identificator) {
  auto* id = identificator ? dynamic_cast<KORPLMIdentificatorObject*>(static_cast<KORBaseUnknown*>(identificator)) : nullptr;
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  return id && db ? dynamic_cast<KORPLMDocumentObject*>(db->Find(id->DocumentId())) : nullptr;
}

}  // namespace

HRESULT PLMDocImplServices::ListFileNames(KORIAdpPLMIdentificator* identificator, KORListValKORUnicodeString& names) {
  if (!identificator) return E_INVALIDARG;
  KORPLMDocumentObject* document = DocumentOf(identificator);
  if (!document) return E_FAIL;
  // Names are appended, so whatever the list already held stays in front.
  for (const std::string& file : document->Files()) names.Append(KORUnicodeString(std::string_view(file)));
  return S_OK;
}

HRESULT PLMDocImplServices::DownloadFile(KORIAdpPLMIdentificator* identificator, const KORUnicodeString& fileName,
                                         const KORUnicodeString& directory) {
  KORPLMDocumentObject* document = DocumentOf(identificator);
  if (!document) return E_FAIL;
  const auto& files = document->Files();
  // The name must be exactly one of the document's own; a file that merely lies in the vault is
  // not enough.
  if (std::find(files.begin(), files.end(), fileName.Utf8()) == files.end()) return E_FAIL;
  // Only the last component of the stored name reaches the target directory.
  KORUnicodeString storedDirectory, lastComponent;
  KORSplitPath(fileName, storedDirectory, lastComponent);
  // An empty name, "." or ".." would make the target a directory instead of a file in it.
  if (lastComponent.IsEmpty() || lastComponent == KORUnicodeString(".") || lastComponent == KORUnicodeString(".."))
    return E_FAIL;
  // The path comes back as an object that this method must delete, hence the delete on both ways
  // out below.
  KORUnicodeString* target = nullptr;
  KORMakePath(directory, lastComponent, &target);
  if (!target) return E_FAIL;
  // Checked again: the vault may have changed since the file was loaded.
  std::filesystem::path realPath;
  // The database needs no null test here, since DocumentOf finds a document only when there is
  // one.
  if (KORPLMCurrentDatabase()->PlaceOf(fileName.Utf8(), realPath) != KORPLMDatabase::StoredFilePlace::Inside) {
    delete target;
    return E_FAIL;
  }
  // Copies from the resolved path that was just checked, so the vault name is not resolved a
  // second time.
  const KORUnicodeString source(std::string_view(realPath.string()));
  const HRESULT hr = KORCopyFile(source, *target);
  delete target;
  return hr;
}
