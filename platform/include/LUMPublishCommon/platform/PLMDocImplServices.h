#pragma once
#include "KORListValKORUnicodeString.h"
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Stored files of documents.

class KORIAdpPLMIdentificator;
class KORUnicodeString;

/// @brief Stored files of documents.
class ExportedByKORPlatform PLMDocImplServices {
 public:
  /// @brief The names of a document's stored files.
  /// @param identificator the document's identity (KORIPLMComponent::GetIdentificator).
  /// @param[in,out] names receives them, in their stored order.
  /// @retval S_OK listed.
  /// @retval E_INVALIDARG a null identificator.
  /// @retval E_FAIL it names no document of the open session.
  static HRESULT ListFileNames(KORIAdpPLMIdentificator* identificator, KORListValKORUnicodeString& names);
  /// @brief Copies a stored file into a directory, under the last component of its name (so a name
  ///   can never reach outside the directory).
  /// @param identificator the document's identity.
  /// @param fileName the stored file's name.
  /// @param directory the directory.
  /// @retval S_OK copied.
  /// @retval E_FAIL the document has no such file, or the copy failed; a failed copy leaves nothing
  ///   in the directory.
  static HRESULT DownloadFile(KORIAdpPLMIdentificator* identificator, const KORUnicodeString& fileName,
                              const KORUnicodeString& directory);
};
