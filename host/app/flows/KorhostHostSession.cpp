/*
 * Gives a flow its running host. Open loads the module, reads the product or CAD file, sets a new
 * editor as the current one and builds a menu from the module's entry points; Select then fills
 * that editor's selection, and Offers displays the menu to see whether a command can be clicked.
 * Select and Offers use the editor and the menu without a null check, so Open must have returned
 * true before either is called. The editor and the opened file are reached through static calls
 * rather than members, and the destructor takes both down after giving live commands time to end.
 */
#include "host/app/flows/KorhostHostSession.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORCommandHeader.h>
#include <LUMPublishCommon/platform/KORFrmEditor.h>
#include <LUMPublishCommon/platform/KORGet3DFixedAccuracy.h>
#include <LUMPublishCommon/platform/KORICAfrMenuEntryPoint.h>
#include <LUMPublishCommon/platform/KORPathElement.h>

#include "host/app/cli/KorhostClosest.h"
#include "host/app/flows/KorhostWebCalls.h"
#include "host/app/output/KorhostImportProgress.h"
#include "host/frame/editor/KORFrmEditorControls.h"
#include "host/frame/KORFrmHostControls.h"
#include "host/frame/headers/KORModuleLoader.h"
#include "host/frame/menus/KORFrmMenu.h"
#include "host/objectmodel/KORObjectDictionary.h"
#include "host/plm/KORPLMObjectSummary.h"
#include "host/plm/KORPLMSession.h"
#include "host/system/KOREventLoop.h"

namespace {

constexpr const char* kModule = "LUMPublishCommon";
// The late types whose menu entry points make up korhost's menu.
constexpr const char* kMenuLateTypes[] = {"KORLUMShareToCommunityItem", "ShareToCummunity"};

// What the journal says of a CAD or mesh file once read: its kind, its size, its lengths.
std::string ImportNote(const std::string& file, double seconds) {
  const KORPLMSession::KORPLMSourceFacts facts = KORPLMSession::SourceFacts();
  std::size_t references = 0, instances = 0;
  for (const auto& object : KORPLMSummarizeObjects()) {
    // The comparison adds 1 or 0, and an object of another kind enters neither sum.
    references += object.kind == "reference";
    instances += object.kind == "instance";
  }
  // Only these formats get the 3D accuracy added to their note. STEP is matched by its beginning,
  // so a format text that goes on after it still counts; the other two must match exactly.
  const bool meshed = facts.format.starts_with("STEP") || facts.format == "IGES" || facts.format == "B-rep";
  char time[32];
  std::snprintf(time, sizeof time, "%.2f s", seconds);
  std::string note = "read " + std::filesystem::path(file).filename().string() + " (" + facts.format + ") in " + time +
                     ": " + std::to_string(references) + " references, " + std::to_string(instances) + " instances";
  if (meshed) {
    // The buffer can be reused because the seconds are already copied into the note. %g drops
    // trailing zeros: 0.20 reads "0.2 mm".
    std::snprintf(time, sizeof time, "%g", KORGet3DFixedAccuracy());
    note += ", meshed at " + std::string(time) + " mm";
  }
  return note + "; lengths " + facts.units;
}

}  // namespace

bool KorhostNoCommandLeft() {
  // An empty list answers true as well. Event loops take this function as their condition, so it
  // must stay cheap and free of side effects.
  for (const auto& name : KORFrmHostControls::LiveCommands())
    if (name != "MainWindow") return false;
  return true;
}

bool KorhostHostSession::Open(KorhostJournal& journal, const std::string& productFile) {
  std::string message;
  if (KORModuleLoader::Load(kModule, message) < 0) {
    KorhostFail("cannot load the module: " + message + " (KOR_MODULE_PATH names the folders searched)");
    return false;
  }
  journal.Note("module " + std::string(kModule) + " loaded; the dictionary holds " +
               std::to_string(KORObjectDictionary::Entries().size()) + " entries");
  std::error_code ec;
  // A missing path or a folder skips this check, since is_regular_file answers false for it, and
  // goes on to OpenFile, whose message then tells the failure.
  if (std::filesystem::is_regular_file(productFile, ec) && !KORPLMSession::IsKindOpened(productFile)) {
    KorhostFail(std::filesystem::path(productFile).filename().string() + " is none of the files share, publish and "
                "objects open: " + KORPLMSession::KindsOpened() + "; korhost upload sends a plain file as it is");
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  std::optional<KorhostImportProgress> progress(std::in_place, journal, stderr);
  const HRESULT opened = KORPLMSession::OpenFile(productFile, message);
  // The progress display is destroyed here, before a failure or a note is written below.
  progress.reset();
  // E_ABORT is itself a failing HRESULT, so it has to be tested before FAILED, or a stop would be
  // told as a file that cannot be opened.
  if (opened == E_ABORT) return false;  // stopped on the way (Ctrl-C): the flow tells what it means
  if (FAILED(opened)) {
    KorhostFail("cannot open " + productFile + ": " + message);
    return false;
  }
  // From here on the destructor closes the session; after a failed read it leaves it alone.
  _Opened = true;
  if (KORPLMSession::SourceFacts().format == "product file")
    journal.Detail("product file " + productFile + " open");
  else
    journal.Note(ImportNote(productFile, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
  auto* editor = new KORFrmEditor;
  KORFrmSetCurrentEditor(editor);
  // Gives up this function's own reference; Select gets the editor back through GetCurrentEditor.
  editor->Release();

  _Menu = new KORFrmMenu("Publish");
  for (const char* lateType : kMenuLateTypes)
    for (const auto& extension : KORObjectDictionary::FindExtensions(lateType, KORICAfrMenuEntryPoint::ClassName())) {
      KORBaseUnknown* created = extension.creator(nullptr, nullptr);
      KORICAfrMenuEntryPoint* entryPoint = nullptr;
      if (created) created->QueryInterface(IID_KORICAfrMenuEntryPoint, reinterpret_cast<void**>(&entryPoint));
      // QueryInterface gave the entry point a reference of its own, so the creator's can go now.
      // An extension that was not created or lacks the interface leaves entryPoint null and is
      // skipped.
      if (created) created->Release();
      if (!entryPoint) continue;
      _Menu->AttachEntryPoint(entryPoint);
      entryPoint->Release();
    }
  return true;
}

bool KorhostHostSession::Select(KorhostJournal& journal, const std::vector<std::string>& names) {
  KORCSO* cso = KORFrmEditor::GetCurrentEditor()->GetCSO();
  // The old selection goes before any name is looked up. With names A and B where B is unknown,
  // the call answers false with A still selected; an empty list answers true with nothing
  // selected.
  cso->Empty();
  for (const std::string& name : names) {
    std::vector<std::string> ids = KORPLMSession::FindByName(name);
    // Display names come first: the text is tried as an identifier only when no object bears it as
    // a name. If several objects share the name, the first one found is selected.
    if (ids.empty() && KORPLMSession::Find(name)) ids.push_back(name);
    if (ids.empty()) {
      std::vector<std::string> held;
      for (const auto& object : KORPLMSummarizeObjects()) held.push_back(object.name);
      const std::string near = KorhostDidYouMean(name, held);
      KorhostFail("the product file holds nothing named \"" + name + "\"" + (near.empty() ? "" : "; " + near) +
                  " (korhost objects FILE lists its names)");
      return false;
    }
    KORListValKORBaseUnknown_var objects;
    objects.Append(KORBaseUnknown_var(KORPLMSession::Find(ids.front())));
    // Each object gets a path of one element, so two names make two separate selection entries.
    auto* path = new KORPathElement(objects);
    cso->AddElement(path);
    path->Release();
    journal.Detail("selected " + name + " (" + ids.front() + ")");
  }
  return true;
}

bool KorhostHostSession::Offers(const std::string& header) {
  _Menu->Display();
  for (const KORFrmMenu::Item& item : _Menu->Items()) {
    if (item.name != header) continue;
    const KORCommandHeader* found = KORCommandHeader::GetHeaderFromList(item.command, 0);
    // The first item of that name decides: if its header is missing, hidden or unavailable the
    // answer is false, and later items are not tried.
    return found && found->GetVisibility() && found->IsAvailable();
  }
  return false;
}

KorhostHostSession::~KorhostHostSession() {
  // A command the flow saw end is gone by now; one that outlived its flow gets a moment more.
  KOREventLoop::Main().RunUntil(KorhostNoCommandLeft, std::chrono::seconds(1));
  // The menu is still null when Open failed before building it, so the destructor also suits a
  // session that was opened only in part or not at all.
  if (_Menu) _Menu->Release();
  KORFrmHostControls::RemoveAllComponents();
  KORFrmSetCurrentEditor(nullptr);
  if (_Opened) KORPLMSession::Close();
}
