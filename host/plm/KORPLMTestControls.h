#pragma once
#include <optional>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// The host's testing API of the product-data services: settings a product file would give,
// switches that make a service fail, and what the services did. Settings apply to the open
// session; Reset restores every switch and clears the records.
namespace KORPLMTestControls {

// Connected provider ("PLM1", "TST", ...); nullopt: no provider connected.
ExportedByKORPlatform void SetProviderName(std::optional<std::string> name);
ExportedByKORPlatform void SetPublishSupported(bool supported);
ExportedByKORPlatform void SetAccessRights(const std::vector<std::string>& rights);

enum class Factory { Simplification = 0, AdvSimplification = 1, Generator = 2 };
// The factory answers E_FAIL and no object.
ExportedByKORPlatform void FailFactory(Factory factory, bool fail = true);
// What IsAvailable of the simplification services answers (with an open session).
ExportedByKORPlatform void SetSimplificationAvailable(bool available);
// GenerateAbstraction answers E_FAIL.
ExportedByKORPlatform void FailGeneration(bool fail = true);
// GenerateAbstraction makes its result but leaves the roots bag empty.
ExportedByKORPlatform void SetGenerationFillsRoots(bool fills);
// SimplifyByRatio answers E_FAIL without touching the mesh.
ExportedByKORPlatform void FailRatioStep(bool fail = true);
// Save answers E_FAIL and saves nothing.
ExportedByKORPlatform void FailSave(bool fail = true);
// CreateSimpleObj answers E_FAIL and no object (it makes a new object for each call otherwise).
ExportedByKORPlatform void FailCreateSimpleObj(bool fail = true);
// The objects CreateSimpleObj makes report this type name instead of the stored object's.
ExportedByKORPlatform void SetCreatedObjectType(std::optional<std::string> typeName);
// The object of `id`, and every object made for that identifier, stops answering the component
// interface and/or the navigation-entity interface.
ExportedByKORPlatform void WithholdInterfaces(const std::string& id, bool component, bool navigationEntity);

// The stored files of the document `id` become `files` (names in the vault), as when someone
// changes the document while a command holds it. False when the session has no such document.
ExportedByKORPlatform bool SetDocumentFiles(const std::string& id, const std::vector<std::string>& files);

struct Generation {
  std::string ComponentId;
  std::string ResultId;
  bool UnlockerHeld = false;  // an extended-navigation unlocker was alive during the call
};
struct RatioStep {
  std::string ObjectId;
  double Ratio = 0;
  unsigned char Flag = 0;
  int Reserved = 0;
  long long TrianglesBefore = 0, TrianglesAfter = 0;
  unsigned Threads = 0;  // the parts were simplified on (0: nothing was simplified)
};
// Each list keeps its latest 1,000 entries: a host that runs long does not grow with them.
struct Records {
  // Settings calls on generators, in order: "SetGenerationMode(2)", "SetAccuracy(0.2)",
  // "SetGeneratorName(name)", "SetFlag(0)".
  std::vector<std::string> GeneratorCalls;
  std::vector<Generation> Generations;
  std::vector<RatioStep> RatioSteps;
  std::vector<std::vector<std::string>> Saves;    // identifiers of each successful Save
  std::vector<std::vector<std::string>> Deletes;  // identifiers of each RunDelete call
  // While releases are recorded (RecordReleases), in order: "release <id>" for each Release of a
  // product object, "release SimplificationServices", "release AdvSimplificationServices" and
  // "release AbstractionGenerator" for the service objects, "delete <id>" for each object
  // RunDelete removes from the product data.
  std::vector<std::string> ReleaseOrder;
  int FactoryCalls[3] = {0, 0, 0};
  int AccessChecks = 0;  // calls of CheckAccess
};
// Records the order of releases and deletions in Records::ReleaseOrder; off after Reset.
ExportedByKORPlatform void RecordReleases(bool on = true);
ExportedByKORPlatform const Records& Recorded();
ExportedByKORPlatform int ActiveUnlockers();

ExportedByKORPlatform void Reset();

}  // namespace KORPLMTestControls
