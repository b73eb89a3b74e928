#include "LUMPublishCommon/share/KORLUMDocumentFileName.h"

#include <string>

KORUnicodeString KORLUMDocumentFileName(const KORUnicodeString& storedName) {
  const std::string& name = storedName.Utf8();
  const std::size_t cut = name.find_last_of("/\\");
  const std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  if (last.empty() || last == "." || last == "..") return KORUnicodeString();
  return KORUnicodeString(last);
}
