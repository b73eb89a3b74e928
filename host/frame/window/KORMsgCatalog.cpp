/*
 * Finds one message text in a catalog file and fills in its parameters. The catalog name becomes a
 * path, the file is read and parsed again on each call, and the text found under the key goes
 * through placeholder replacement. If the path, the file or the key yields nothing, the default
 * text comes back as given, without replacement.
 */
#include <LUMPublishCommon/platform/KORMsgCatalog.h>

#include <string>
#include <vector>

#include "host/frame/window/KORFrmResources.h"
#include "host/frame/window/KORMsgCatalogFile.h"

namespace {

const char* const kCatalogFolder = "msgcatalog";
const char* const kCatalogExtension = ".msgcat";

std::string CatalogPath(const KORString& catalog, const char* catalogFolder) {
  const std::string file = catalog.Str() + kCatalogExtension;
  if (!catalogFolder) return KORFrmResources::PathOf(kCatalogFolder, file);
  // PathOf serves only as a check of the name here: its path is dropped and the caller's folder is
  // used.
  if (KORFrmResources::PathOf(kCatalogFolder, file).empty()) return {};  // not a plain name
  return std::string(catalogFolder) + "/" + file;
}

}  // namespace

KORUnicodeString KORMsgCatalog::BuildMessage(const KORString& catalog, const KORString& key,
                                             const KORUnicodeString* parameters, int parameterCount,
                                             const KORUnicodeString& defaultText, const char* catalogFolder) {
  const std::string path = CatalogPath(catalog, catalogFolder);
  if (path.empty()) return defaultText;
  const auto texts = KORMsgCatalogFile::Read(path);
  const auto it = texts.find(key.Str());
  if (it == texts.end()) return defaultText;
  std::vector<std::string> values;
  // A null array leaves the values empty, so placeholders stay in the text.
  for (int i = 0; parameters && i < parameterCount; ++i) values.push_back(parameters[i].Utf8());
  return KORUnicodeString(KORMsgCatalogFile::Substitute(it->second, values.data(), static_cast<int>(values.size())));
}
