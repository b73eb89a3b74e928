#pragma once
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORFillDictionary.h>

// The host's object dictionary, name-to-factory part: what modules entered with
// KORFillDictionary. Meta classes, late types and their extensions join it with the module
// registration. Interactive thread only.
namespace KORObjectDictionary {

// The factory entered under that name, or null.
ExportedByKORPlatform KORFactoryFunction FindFactory(const std::string& name);
// Names that have a factory, sorted, so a test can list exactly what a module entered.
ExportedByKORPlatform std::vector<std::string> FactoryNames();
// Testing: forgets a factory (a module never unregisters anything).
ExportedByKORPlatform void RemoveFactory(const std::string& name);

}  // namespace KORObjectDictionary
