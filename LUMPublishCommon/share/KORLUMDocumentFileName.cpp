/*
 * Cuts a stored name down to its last path component and refuses the two names that mean
 * directories.
 */
#include "LUMPublishCommon/share/KORLUMDocumentFileName.h"

#include <LUMPublishCommon/platform/KORSysFiles.h>

KORUnicodeString KORLUMDocumentFileName(const KORUnicodeString& storedName) {
  KORUnicodeString directory, last;
  KORSplitPath(storedName, directory, last);
  if (last == KORUnicodeString(".") || last == KORUnicodeString("..")) return KORUnicodeString();
  return last;
}
