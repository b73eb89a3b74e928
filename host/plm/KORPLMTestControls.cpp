/*
 * Writes test settings where the services read them and hands out what the services recorded.
 * Provider name, publish support, access rights and document files belong to the open database:
 * setting them without a session does nothing, and they go away when it closes. The switches live
 * in the host state instead, so they outlast a session until Reset.
 */
#include "host/plm/KORPLMTestControls.h"

#include "host/plm/KORPLMHostState.h"

namespace KORPLMTestControls {

void SetProviderName(std::optional<std::string> name) {
  if (KORPLMDatabase* db = KORPLMCurrentDatabase()) db->ProviderName = std::move(name);
}

void SetPublishSupported(bool supported) {
  if (KORPLMDatabase* db = KORPLMCurrentDatabase()) db->PublishSupported = supported;
}

void SetAccessRights(const std::vector<std::string>& rights) {
  if (KORPLMDatabase* db = KORPLMCurrentDatabase()) db->AccessRights = {rights.begin(), rights.end()};
}

void FailFactory(Factory factory, bool fail) { KORPLMState().FailFactory[static_cast<int>(factory)] = fail; }
void SetSimplificationAvailable(bool available) { KORPLMState().SimplificationAvailable = available; }
void FailGeneration(bool fail) { KORPLMState().FailGeneration = fail; }
void SetGenerationFillsRoots(bool fills) { KORPLMState().GenerationFillsRoots = fills; }
void FailRatioStep(bool fail) { KORPLMState().FailRatioStep = fail; }
void FailSave(bool fail) { KORPLMState().FailSave = fail; }
void FailCreateSimpleObj(bool fail) { KORPLMState().FailCreateSimpleObj = fail; }
void SetCreatedObjectType(std::optional<std::string> typeName) { KORPLMState().CreatedObjectType = std::move(typeName); }
void WithholdInterfaces(const std::string& id, bool component, bool navigationEntity) {
  // Each call replaces both flags of the identifier: (id, true, false) followed by (id, false,
  // true) withholds only the navigation entity. Two false flags remove the entry.
  if (component || navigationEntity) KORPLMState().WithheldInterfaces[id] = {component, navigationEntity};
  else KORPLMState().WithheldInterfaces.erase(id);
}

void RecordReleases(bool on) { KORPLMState().RecordReleases = on; }
bool SetDocumentFiles(const std::string& id, const std::vector<std::string>& files) {
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  auto* document = db ? dynamic_cast<KORPLMDocumentObject*>(db->Find(id)) : nullptr;
  if (!document) return false;
  document->Files() = files;
  return true;
}

// A reference to the live records, not a snapshot: later service calls show up in it and Reset
// empties it, so copy what must be kept.
const Records& Recorded() { return KORPLMState().Records; }
int ActiveUnlockers() { return KORPLMState().ActiveUnlockers; }

void Reset() {
  // Leaves the open database, the thread setting and the count of active unlockers alone.
  KORPLMHostState& s = KORPLMState();
  for (bool& f : s.FailFactory) f = false;
  s.SimplificationAvailable = true;
  s.GenerationFillsRoots = true;
  s.FailGeneration = s.FailRatioStep = s.FailSave = s.FailCreateSimpleObj = false;
  s.CreatedObjectType.reset();
  s.WithheldInterfaces.clear();
  s.RecordReleases = false;
  s.Records = Records{};
}

}  // namespace KORPLMTestControls
