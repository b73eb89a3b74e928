/*
 * Stores what modules register and answers searches over it, all on the single state that
 * KORDictionary() returns. The entering functions check their arguments, then look for a
 * duplicate, then store, and last add a line to the entry log. S_FALSE means that the dictionary
 * was left as it was. No lock is taken, so calls must not overlap.
 */
#include "host/objectmodel/KORObjectDictionary.h"

#include <algorithm>
#include <cstring>

#include <LUMPublishCommon/platform/KORMetaClass.h>

#include "host/objectmodel/KORObjectDictionaryState.h"

KORObjectDictionaryState& KORDictionary() {
  // Made on the first call, so it is ready for a static initialiser in any other file, whatever
  // the order in which they run.
  static auto* state = new KORObjectDictionaryState;
  return *state;
}

HRESULT KORFillDictionary(const char* factoryName, KORFactoryFunction factory) {
  if (!factoryName || !*factoryName || !factory) return E_INVALIDARG;
  KORObjectDictionaryState& d = KORDictionary();
  // emplace does not overwrite: the first factory under a name stays, and the later one is neither
  // stored nor logged.
  if (!d.factories.emplace(factoryName, factory).second) return S_FALSE;
  d.entries.push_back(std::string("factory ") + factoryName);
  return S_OK;
}

HRESULT KORFillDictionary(const IID& iid, const CLSID& clsid, KORMetaClass* meta, void*) {
  if (!meta || clsid != CLSID_KORMetaClass) return E_INVALIDARG;
  KORObjectDictionaryState& d = KORDictionary();
  // The description may have entered itself already (AddDictionary when it was made): the same
  // one again is fine, another for that identifier is not taken.
  if (const KORMetaClass* known = KORObjectDictionary::FindInterface(iid); known && known != meta) return S_FALSE;
  else if (!known) d.interfaces.emplace_back(iid, meta);
  // Also reached when the same description is already known. After AddDictionary for the same
  // interface, the log then holds two lines but the interface list still one element.
  d.entries.push_back(std::string("interface ") + meta->ClassName());
  return S_OK;
}

HRESULT KORFillDictionary(KORMetaClass* extensionMeta, KORMetaClass* interfaceMeta, KORExtensionCreator creator, void*,
                          int) {
  // FindExtensions searches by late type, so an extension whose late type is empty is refused.
  if (!extensionMeta || !interfaceMeta || !creator || !*extensionMeta->LateType()) return E_INVALIDARG;
  KORObjectDictionaryState& d = KORDictionary();
  // Only the pair counts as a duplicate: the same extension may be entered again for another
  // interface.
  for (const auto& e : d.extensions)
    if (e.extension == extensionMeta && e.interfaceMeta == interfaceMeta) return S_FALSE;
  d.extensions.push_back({extensionMeta, interfaceMeta, creator});
  d.entries.push_back(std::string("extension ") + extensionMeta->ClassName() + " of " + extensionMeta->LateType() +
                      " for " + interfaceMeta->ClassName());
  return S_OK;
}

HRESULT AddDictionary(const IID& iid, const CLSID& clsid, const char* className, const char* functionName,
                      const char*, KORMetaClass* meta, void*, void*, int, int, int, void*) {
  if (!meta || !className || clsid != CLSID_KORMetaClass) return E_INVALIDARG;
  KORObjectDictionaryState& d = KORDictionary();
  // Stricter than KORFillDictionary above: even the same description entered again answers S_FALSE
  // and adds no line.
  if (KORObjectDictionary::FindInterface(iid)) return S_FALSE;
  d.interfaces.emplace_back(iid, meta);
  d.entries.push_back(std::string("interface ") + className + " through " + (functionName ? functionName : "?"));
  return S_OK;
}

namespace KORObjectDictionary {

KORFactoryFunction FindFactory(const std::string& name) {
  const auto& factories = KORDictionary().factories;
  const auto it = factories.find(name);
  return it == factories.end() ? nullptr : it->second;
}

std::vector<std::string> FactoryNames() {
  std::vector<std::string> names;
  for (const auto& [name, factory] : KORDictionary().factories) names.push_back(name);
  return names;
}

// Both names are compared as text, so the caller needs no description pointers. An empty result
// means that no extension fits.
std::vector<Extension> FindExtensions(const std::string& lateType, const std::string& interfaceName) {
  std::vector<Extension> found;
  for (const auto& e : KORDictionary().extensions)
    if (lateType == e.extension->LateType() && interfaceName == e.interfaceMeta->ClassName()) found.push_back(e);
  return found;
}

// A linear search by identifier. Both functions that add interfaces ask here first, which keeps
// each identifier to one element.
const KORMetaClass* FindInterface(const IID& iid) {
  for (const auto& [id, meta] : KORDictionary().interfaces)
    if (id == iid) return meta;
  return nullptr;
}

const KORMetaClass* FindMetaClass(const std::string& className) {
  const auto& classes = KORDictionary().classes;
  const auto it = classes.find(className);
  return it == classes.end() ? nullptr : it->second;
}

std::vector<std::string> ClassNames() {
  std::vector<std::string> names;
  for (const auto& [name, meta] : KORDictionary().classes) names.push_back(name);
  return names;
}

// The list is a copy, but its pointers are borrowed: each is good only until that channel is
// destroyed.
std::vector<const KORTrace*> Traces() { return KORDictionary().traces; }

std::vector<std::string> Entries() { return KORDictionary().entries; }

// The log keeps its line for the factory, and the name can then be entered again with S_OK.
void RemoveFactory(const std::string& name) { KORDictionary().factories.erase(name); }

}  // namespace KORObjectDictionary
