/*
 * Gives each editor its own KORCSO and tracks the current editor; both getters answer without
 * adding a reference.
 */
#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORFrmEditor.h>

#include "host/frame/editor/KORFrmEditorControls.h"

namespace {
KORFrmEditor* currentEditor = nullptr;  // one reference held
}

KORFrmEditor::KORFrmEditor() : _CSO(new KORCSO) {}

KORFrmEditor::~KORFrmEditor() {
  if (_CSO) _CSO->Release();
}

KORFrmEditor* KORFrmEditor::GetCurrentEditor() { return currentEditor; }

KORCSO* KORFrmEditor::GetCSO() const { return _CSO; }

void KORFrmSetCurrentEditor(KORFrmEditor* editor) {
  // Added before the release below, so setting the current editor again cannot destroy it in
  // between.
  if (editor) editor->AddRef();
  if (currentEditor) currentEditor->Release();
  currentEditor = editor;
}
