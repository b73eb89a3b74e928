/*
 * Checks that a path of selected objects is searched from its last object back to its first, and
 * that an editor's selection set hands out its paths in the order they were added, then null. An
 * object found in a path comes with a reference that the caller releases. The test also drops its
 * own references to the paths and the editor once their new owners hold them.
 */
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORFrmEditor.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORIPLMNavOccurrence.h>
#include <LUMPublishCommon/platform/KORIPLMNavReference.h>
#include <LUMPublishCommon/platform/KORPathElement.h>

#include "host/frame/editor/KORFrmEditorControls.h"
#include "host/plm/KORPLMSession.h"
#include "tests/support/SampleProduct.h"

namespace {

TEST(SelectionSet, PathsAreWalkedInOrderAndSearchedFromThePickedObject) {
  KORPLMSessionScope session(SampleProductPath());
  KORListValKORBaseUnknown_var objects;
  objects.Append(KORBaseUnknown_var(KORPLMSession::Find("prd-bicycle")));
  objects.Append(KORBaseUnknown_var(KORPLMSession::Find("prd-bicycle/inst-saddle")));
  auto* path = new KORPathElement(objects);
  // The picked occurrence answers before the root reference that is a component too.
  KORBaseUnknown* found = path->FindInPath(KORIPLMComponent::ClassId());
  EXPECT_EQ(found, KORPLMSession::Find("prd-bicycle/inst-saddle"));
  found->Release();
  found = path->FindInPath(KORIPLMNavReference::ClassId());
  EXPECT_EQ(found, KORPLMSession::Find("prd-bicycle"));
  found->Release();

  auto* editor = new KORFrmEditor;
  KORFrmSetCurrentEditor(editor);
  // The frame holds its own reference by now, so the pointer stays usable until the current editor
  // is cleared at the end.
  editor->Release();
  ASSERT_EQ(KORFrmEditor::GetCurrentEditor(), editor);
  KORCSO* cso = editor->GetCSO();
  EXPECT_EQ(cso->GetSize(), 0);
  cso->AddElement(path);
  auto* second = new KORPathElement(KORListValKORBaseUnknown_var());
  cso->AddElement(second);
  EXPECT_EQ(second->FindInPath(KORIPLMComponent::ClassId()), nullptr);
  EXPECT_EQ(cso->GetSize(), 2);
  // Starts the walk at the first path; NextElement then moves on by one each time.
  cso->InitElementList();
  EXPECT_EQ(cso->NextElement(), path);
  EXPECT_EQ(cso->NextElement(), second);
  EXPECT_EQ(cso->NextElement(), nullptr);
  path->Release();
  second->Release();
  // The editor owns its set and the paths in it; the frame holds the editor.
  KORFrmSetCurrentEditor(nullptr);
  EXPECT_EQ(KORFrmEditor::GetCurrentEditor(), nullptr);
}

}  // namespace
