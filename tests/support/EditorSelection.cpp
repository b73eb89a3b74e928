/*
 * Installs an editor as the current one and fills its selection from stored identifiers. Other
 * code then finds the selection through the current editor, so no pointer is kept here.
 */
#include "tests/support/EditorSelection.h"

#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORFrmEditor.h>
#include <LUMPublishCommon/platform/KORPathElement.h>

#include "host/frame/editor/KORFrmEditorControls.h"
#include "host/plm/KORPLMSession.h"

EditorSelection::EditorSelection() {
  auto* editor = new KORFrmEditor;
  KORFrmSetCurrentEditor(editor);
  // Gives up the creator's reference, leaving the editor to the current-editor slot until the
  // destructor clears it.
  editor->Release();
}

EditorSelection::~EditorSelection() { KORFrmSetCurrentEditor(nullptr); }

KORCSO* EditorSelection::CSO() const { return KORFrmEditor::GetCurrentEditor()->GetCSO(); }

void EditorSelection::Select(const std::vector<std::vector<std::string>>& paths) {
  KORCSO* cso = CSO();
  cso->Empty();
  for (const auto& ids : paths) {
    // A new list for each path, or objects of earlier paths would lead the later ones.
    KORListValKORBaseUnknown_var objects;
    for (const std::string& id : ids) objects.Append(KORBaseUnknown_var(KORPLMSession::Find(id)));
    auto* path = new KORPathElement(objects);
    cso->AddElement(path);
    path->Release();
  }
}
