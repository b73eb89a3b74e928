#pragma once
#include "KORListValKORUnicodeString.h"
#include "KORPlatformExport.h"
#include "KORResult.h"

class KORIAdpPLMIdentificator;
class KORUnicodeString;

// Stored files of documents.
class ExportedByKORPlatform PLMDocImplServices {
 public:
  // Appends the names of the document's stored files, in their stored order. E_INVALIDARG for a
  // null identificator, E_FAIL when it names no document of the open session.
  static HRESULT ListFileNames(KORIAdpPLMIdentificator* identificator, KORListValKORUnicodeString& names);
  // Copies the stored file of that name into `directory`, under the last component of the name
  // (so a name can never reach outside the directory). E_FAIL when the document has no such
  // file or the copy fails; a failed copy leaves nothing in the directory.
  static HRESULT DownloadFile(KORIAdpPLMIdentificator* identificator, const KORUnicodeString& fileName,
                              const KORUnicodeString& directory);
};
