/*
 * Checks GetSupportedComponentsInCSO, which turns the paths of a selection set into a list of the
 * components they stand for. The tests open the sample product, build a set with Select, run the
 * filter and compare the identifiers that Ids joins from the list. The list owns a reference on
 * each component it receives, so a test gives these back with KORReleaseAll, apart from releasing
 * the set. Documents depend on a switch that is read once per process, so that part runs in child
 * processes.
 */
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORCkePLMNavPublicServices.h>
#include <LUMPublishCommon/platform/KORFrmEditor.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORIType.h>
#include <LUMPublishCommon/platform/KORNRXNavPLMServices.h>
#include <LUMPublishCommon/platform/KORPLMID.h>
#include <LUMPublishCommon/platform/KORPathElement.h>

#include "LUMPublishCommon/settings/KORLUMPublishServices.h"
#include "host/frame/editor/KORFrmEditorControls.h"
#include "host/objectmodel/KORLiveObjects.h"
#include "host/plm/KORPLMSession.h"
#include "host/plm/KORPLMTestControls.h"
#include "tests/support/SampleProduct.h"
#include "tests/support/ChildBody.h"

namespace {

// Adds one selected path per entry; an entry lists identifiers from the root down.
void Select(KORCSO& cso, const std::vector<std::vector<std::string>>& paths) {
  // An entry without identifiers still adds a path, an empty one. The local reference on each path
  // is dropped after AddElement, because the set keeps the path for the later call.
  for (const auto& ids : paths) {
    KORListValKORBaseUnknown_var objects;
    for (const std::string& id : ids) objects.Append(KORBaseUnknown_var(KORPLMSession::Find(id)));
    auto* path = new KORPathElement(objects);
    cso.AddElement(path);
    path->Release();
  }
}

std::string Ids(const KORListPtrKORIPLMComponent& list) {
  std::string out;
  // List positions start at 1. Order and duplicates are kept in the text, so two occurrences of
  // one part read "prt-wheel,prt-wheel".
  for (int i = 1; i <= list.Size(); ++i) {
    KORPLMID id;
    KORNRXNavPLMServices::GetPLMID(list[i], id, 0, 0);
    out += (i > 1 ? "," : "") + id.GetText().Str();
  }
  return out;
}

class SelectionFilter : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(_Session.Result(), S_OK) << _Session.Message(); }
  KORPLMSessionScope _Session{SampleProductPath()};
};

TEST_F(SelectionFilter, NullSetFailsAndEmptySetAddsNothing) {
  KORListPtrKORIPLMComponent list;
  list.Append(nullptr);  // whatever the caller holds stays
  EXPECT_EQ(KORLUMPublishServices::GetSupportedComponentsInCSO(nullptr, list), E_FAIL);
  KORCSO* cso = new KORCSO;
  EXPECT_EQ(KORLUMPublishServices::GetSupportedComponentsInCSO(cso, list), S_OK);
  // The null entry put in beforehand is still the only one, so neither the failed call nor the
  // empty set cleared or extended the list.
  EXPECT_EQ(list.Size(), 1);
  cso->Release();
}

TEST_F(SelectionFilter, EachSelectedPathGivesTheReferenceItStandsFor) {
  struct Case {
    const char* name;
    // An identifier with slashes names one occurrence object, not several path entries:
    // "prd-bicycle/inst-drivetrain/inst-pedal-left" is a path of length one. Paths that give
    // nothing are dropped without an error, so each row expects S_OK, and "mixed" keeps only the
    // saddle.
    std::vector<std::vector<std::string>> paths;
    const char* expected;
  } cases[] = {
      {"root reference", {{"prd-bicycle"}}, "prd-bicycle"},
      {"occurrence under the root", {{"prd-bicycle", "prd-bicycle/inst-front-wheel"}}, "prt-wheel"},
      {"nested occurrence", {{"prd-bicycle/inst-drivetrain/inst-pedal-left"}}, "prt-pedal"},
      {"instance", {{"inst-rear-wheel"}}, "prt-wheel"},
      {"two occurrences of one part", {{"prd-bicycle/inst-front-wheel"}, {"prd-bicycle/inst-rear-wheel"}},
       "prt-wheel,prt-wheel"},
      {"product and its occurrence", {{"prd-drivetrain"}, {"prd-bicycle/inst-drivetrain"}},
       "prd-drivetrain,prd-drivetrain"},
      {"selection order kept", {{"prt-saddle"}, {"prt-frame"}, {"prd-bicycle/inst-handlebar"}},
       "prt-saddle,prt-frame,prt-handlebar"},
      {"reference of no product type", {{"ana-frame-stress"}}, ""},
      {"empty path", {{}}, ""},
      {"mixed", {{"ana-frame-stress"}, {}, {"prd-bicycle/inst-saddle"}}, "prt-saddle"},
  };
  for (const Case& c : cases) {
    KORCSO* cso = new KORCSO;
    Select(*cso, c.paths);
    KORListPtrKORIPLMComponent list;
    EXPECT_EQ(KORLUMPublishServices::GetSupportedComponentsInCSO(cso, list), S_OK) << c.name;
    EXPECT_EQ(Ids(list), c.expected) << c.name;
    KORReleaseAll(list);
    cso->Release();
  }
}

TEST_F(SelectionFilter, AnOccurrenceThatIsNoComponentIsFoundAsAnOccurrence) {
  KORPLMTestControls::WithholdInterfaces("prd-bicycle/inst-front-wheel", true, false);
  KORCSO* cso = new KORCSO;
  Select(*cso, {{"prd-bicycle/inst-front-wheel"}});
  KORListPtrKORIPLMComponent list;
  EXPECT_EQ(KORLUMPublishServices::GetSupportedComponentsInCSO(cso, list), S_OK);
  EXPECT_EQ(Ids(list), "prt-wheel");
  KORReleaseAll(list);
  cso->Release();
  // This fixture resets no controls of its own, so the withheld interface must be given back here
  // or later tests in the process would meet it.
  KORPLMTestControls::Reset();
}

TEST_F(SelectionFilter, PathOfObjectsThatAreNoComponentIsSkipped) {
  // A knowledge type serves as an object that can stand in a path but is no component. The filter
  // must pass over it and still return S_OK.
  KORIType* type = nullptr;
  ASSERT_EQ(KORCkePLMNavPublicServices::RetrieveKnowledgeType(KORString("NRXReference"), type), S_OK);
  KORListValKORBaseUnknown_var objects;
  objects.Append(KORBaseUnknown_var(type));
  type->Release();
  KORCSO* cso = new KORCSO;
  auto* path = new KORPathElement(objects);
  cso->AddElement(path);
  path->Release();
  KORListPtrKORIPLMComponent list;
  EXPECT_EQ(KORLUMPublishServices::GetSupportedComponentsInCSO(cso, list), S_OK);
  EXPECT_EQ(list.Size(), 0);
  cso->Release();
}

TEST_F(SelectionFilter, NewComponentsGoBehindAndHoldTheirOwnReference) {
  auto* editor = new KORFrmEditor;
  // The current-editor slot keeps the editor alive after the release below; setting it to null
  // later lets the editor go together with its selection.
  KORFrmSetCurrentEditor(editor);
  editor->Release();
  Select(*KORFrmEditor::GetCurrentEditor()->GetCSO(),
         {{"prd-bicycle/inst-front-wheel"}, {"prd-bicycle/inst-rear-wheel"}, {"prt-saddle"}});
  KORListPtrKORIPLMComponent list;
  // detach hands the reference over to the list, so KORReleaseAll can treat this entry like those
  // the filter adds.
  KORIPLMComponent* frame = KORIPLMComponent_var(KORPLMSession::Find("prt-frame")).detach();
  list.Append(frame);
  EXPECT_EQ(KORLUMPublishServices::GetSupportedComponentsInCSO(KORFrmEditor::GetCurrentEditor()->GetCSO(), list), S_OK);
  EXPECT_EQ(Ids(list), "prt-frame,prt-wheel,prt-wheel,prt-saddle");

  // With the selection and the whole session gone, the list alone keeps its three objects.
  KORFrmSetCurrentEditor(nullptr);
  const std::size_t withSession = KORLiveObjects::Count();
  KORPLMSession::Close();
  EXPECT_LT(KORLiveObjects::Count(), withSession);
  const std::size_t listOnly = KORLiveObjects::Count();
  // The entries are frame, wheel, wheel, saddle: four references on three objects. The reference
  // is released while the entry can still be reached, then the position is removed. The object
  // count must stay the same here and fall by three when the rest is released.
  list[2]->Release();  // one of the two wheel entries: the other still holds the wheel
  list.RemovePosition(2);
  EXPECT_EQ(KORLiveObjects::Count(), listOnly);
  KORReleaseAll(list);
  EXPECT_EQ(KORLiveObjects::Count(), listOnly - 3);
}

// Documents count only while the new user interface is on; the switch is read once per process.
ChildBody documents("Documents", [] {
  KORPLMSessionScope session(SampleProductPath());
  KORCSO* cso = new KORCSO;
  Select(*cso, {{"doc-manual"}, {"doc-frame-drawings"}, {"doc-maintenance"}, {"ana-frame-stress"}, {"prt-wheel"}});
  KORListPtrKORIPLMComponent list;
  KORLUMPublishServices::GetSupportedComponentsInCSO(cso, list);
  // The identifiers are read from the components, so they are taken before the list gives up its
  // references.
  const std::string ids = Ids(list);
  KORReleaseAll(list);
  cso->Release();
  return ids;
});

TEST(SelectionFilterDocuments, AcceptedOnlyWithTheNewUI) {
  EXPECT_EQ(RunInChild("Documents", {{"_QOLO_ACTIVATE_NEW_UI", std::nullopt}}),
            "doc-manual,doc-frame-drawings,doc-maintenance,prt-wheel");
  // Only the documents go when the switch is off; the part stays, and the analysis is left out
  // either way. With the switch on, the drawings pass although that document has two files: the
  // share command refuses it later, not this filter.
  EXPECT_EQ(RunInChild("Documents", {{"_QOLO_ACTIVATE_NEW_UI", "NO"}}), "prt-wheel");
}

}  // namespace
