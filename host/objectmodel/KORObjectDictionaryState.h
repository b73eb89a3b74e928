#pragma once
#include <map>
#include <string>
#include <vector>

#include "host/objectmodel/KORObjectDictionary.h"

// What the dictionary holds. Never destroyed: modules register from their static initialisers
// and their globals (trace channels) go at exit, in any order against the host's.
struct KORObjectDictionaryState {
  std::map<std::string, KORFactoryFunction> factories;
  std::vector<std::pair<IID, const KORMetaClass*>> interfaces;
  std::vector<KORObjectDictionary::Extension> extensions;
  std::map<std::string, KORMetaClass*> classes;
  std::vector<const KORTrace*> traces;
  std::vector<std::string> entries;
};

KORObjectDictionaryState& KORDictionary();
