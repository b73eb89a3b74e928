#include "host/objectmodel/KORObjectDictionary.h"

#include <map>

namespace {

// Never destroyed: a module may register from its static initialisers at any time.
std::map<std::string, KORFactoryFunction>& Factories() {
  static auto* factories = new std::map<std::string, KORFactoryFunction>;
  return *factories;
}

}  // namespace

HRESULT KORFillDictionary(const char* factoryName, KORFactoryFunction factory) {
  if (!factoryName || !*factoryName || !factory) return E_INVALIDARG;
  const bool added = Factories().emplace(factoryName, factory).second;
  return added ? S_OK : S_FALSE;
}

namespace KORObjectDictionary {

KORFactoryFunction FindFactory(const std::string& name) {
  const auto& factories = Factories();
  const auto it = factories.find(name);
  return it == factories.end() ? nullptr : it->second;
}

std::vector<std::string> FactoryNames() {
  std::vector<std::string> names;
  for (const auto& [name, factory] : Factories()) names.push_back(name);
  return names;
}

void RemoveFactory(const std::string& name) { Factories().erase(name); }

}  // namespace KORObjectDictionary
