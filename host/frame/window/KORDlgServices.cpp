#include <LUMPublishCommon/platform/KORDlgServices.h>
#include <LUMPublishCommon/platform/KORSysFiles.h>

KORUnicodeString KORDlgServices::GetFileExtensionName(const KORUnicodeString& fileName) {
  KORUnicodeString directory, last;
  KORSplitPath(fileName, directory, last);
  const std::string& name = last.Utf8();
  const std::size_t dot = name.find_last_of('.');
  // A leading dot starts a hidden name, not an extension.
  if (dot == std::string::npos || dot == 0) return {};
  return KORUnicodeString(std::string_view(name).substr(dot + 1));
}
