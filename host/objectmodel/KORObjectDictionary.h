#pragma once
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORFillDictionary.h>
#include <LUMPublishCommon/platform/KORGuid.h>

class KORMetaClass;
class KORTrace;

// The host's object dictionary: command factories by name, interface descriptions by identifier,
// extensions by late type and interface, class descriptions by name, and the live trace
// channels. Observable: Entries() lists what modules entered, in order. Filled from modules'
// load-time registrations; read on the interactive thread.
namespace KORObjectDictionary {

struct Extension {
  const KORMetaClass* extension;      // the class description (kind, base, late type, framework)
  const KORMetaClass* interfaceMeta;  // the interface it implements for the late type
  KORExtensionCreator creator;
};

// The factory entered under that name, or null.
ExportedByKORPlatform KORFactoryFunction FindFactory(const std::string& name);
// Names that have a factory, sorted.
ExportedByKORPlatform std::vector<std::string> FactoryNames();
// The extensions of a late type for an interface (by the interface's class name), in the order
// they were entered.
ExportedByKORPlatform std::vector<Extension> FindExtensions(const std::string& lateType, const std::string& interfaceName);
// The interface description entered under that identifier, or null.
ExportedByKORPlatform const KORMetaClass* FindInterface(const IID& iid);
// The class description of that name made by fct_RetrieveMetaObject, or null.
ExportedByKORPlatform const KORMetaClass* FindMetaClass(const std::string& className);
// The names of every class description made so far, sorted.
ExportedByKORPlatform std::vector<std::string> ClassNames();
// The live trace channels, in the order they were made.
ExportedByKORPlatform std::vector<const KORTrace*> Traces();

// Every entry in order, one line each: "factory NAME", "interface NAME", "interface NAME through
// FUNCTION", "extension CLASS of LATE-TYPE for INTERFACE", "trace NAME".
ExportedByKORPlatform std::vector<std::string> Entries();

// Testing: forgets a factory (a module never unregisters anything).
ExportedByKORPlatform void RemoveFactory(const std::string& name);

}  // namespace KORObjectDictionary
