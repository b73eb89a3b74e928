/*
 * Checks how objects of the sample product are found, typed, described and re-created, and how the
 * service answers follow the test controls. Objects come from the session by id, and wrapping one
 * in a _var asks it for an interface, which yields an empty _var if it has none. Interfaces
 * returned through raw pointer parameters are released by the test before the pointer is reused.
 * The last test runs without the fixture, to see the services answer with no session open.
 */
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORAdpPublicSecurityServices.h>
#include <LUMPublishCommon/platform/KORCkeObjectTypeAccessProtectedServices.h>
#include <LUMPublishCommon/platform/KORCkePLMNavPublicServices.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORIPLMNavEntity.h>
#include <LUMPublishCommon/platform/KORIPLMNavInstance.h>
#include <LUMPublishCommon/platform/KORIPLMNavOccurrence.h>
#include <LUMPublishCommon/platform/KORIPLMNavReference.h>
#include <LUMPublishCommon/platform/KORIType.h>
#include <LUMPublishCommon/platform/KORNRXNavConnectionServices.h>
#include <LUMPublishCommon/platform/KORNRXNavPLMServices.h>
#include <LUMPublishCommon/platform/KORNRXNavProviderFeatureServices.h>
#include <LUMPublishCommon/platform/KORPLMAliasServices.h>
#include <LUMPublishCommon/platform/KORPLMID.h>
#include <LUMPublishCommon/platform/KORPLMTypeDescriptor.h>
#include <LUMPublishCommon/platform/KORPLMTypeH.h>

#include "host/plm/KORPLMSession.h"
#include "host/plm/KORPLMTestControls.h"
#include "tests/support/SampleProduct.h"

namespace {

class Navigation : public testing::Test {
 protected:
  KORPLMSessionScope _Session{SampleProductPath()};
  KORIPLMComponent_var Component(const char* id) { return KORIPLMComponent_var(KORPLMSession::Find(id)); }
};

// Accepts any object that offers KORIPLMComponent, so a navigation result can be compared by its
// id without knowing its class.
std::string IdOf(KORBaseUnknown* object) {
  KORPLMID id;
  KORNRXNavPLMServices::GetPLMID(KORIPLMComponent_var(object), id, 0, 0);
  return id.GetText().Str();
}

TEST_F(Navigation, OccurrencesAndInstancesLeadToTheirReference) {
  // A path of ids joined by slashes names one occurrence inside a root product, here two levels
  // down; an instance id alone, as used below, names the instance.
  KORIPLMNavOccurrence_var occurrence(KORPLMSession::Find("prd-bicycle/inst-drivetrain/inst-pedal-right"));
  ASSERT_TRUE(occurrence);
  KORIPLMNavReference* reference = nullptr;
  ASSERT_EQ(occurrence->GetOccurrenceReference(reference), S_OK);
  EXPECT_EQ(IdOf(reference), "prt-pedal");
  reference->Release();

  KORIPLMNavInstance_var instance(KORPLMSession::Find("inst-rear-wheel"));
  ASSERT_TRUE(instance);
  ASSERT_EQ(instance->GetInstanceReference(reference), S_OK);
  EXPECT_EQ(IdOf(reference), "prt-wheel");
  reference->Release();

  // A reference is neither; a document is not even a reference.
  EXPECT_FALSE(KORIPLMNavOccurrence_var(KORPLMSession::Find("prt-wheel")));
  EXPECT_FALSE(KORIPLMNavReference_var(KORPLMSession::Find("doc-manual")));
  // Instances are counted, not distinct parts, so the wheel that is used twice counts twice.
  EXPECT_EQ(KORIPLMNavReference_var(KORPLMSession::Find("prd-bicycle"))->GetInstanceCount(), 6);
}

// IsKindOf has three answers: S_OK for the type itself or a base, S_FALSE for a known but
// unrelated type, and E_FAIL for a type the session does not know. A caller that only tests for
// failure would take S_FALSE as a yes.
TEST_F(Navigation, TypesFollowTheirInheritance) {
  struct Case {
    const char* id;
    const char* type;
    HRESULT kind;
  } cases[] = {
      {"prt-wheel", "NRXReference", S_OK},           {"prt-wheel", "Bike Part", S_OK},
      {"prt-wheel", "Bike Product", S_FALSE},        {"doc-frame-drawings", "Generic Document", S_OK},
      {"doc-frame-drawings", "Document", S_FALSE},   {"doc-maintenance", "Document", S_OK},
      {"doc-maintenance", "Generic Document", S_FALSE}, {"ana-frame-stress", "NRXReference", S_FALSE},
      {"prt-wheel", "No such type", E_FAIL},
  };
  for (const Case& c : cases) {
    const KORPLMTypeDescriptor descriptor{KORPLMTypeH(Component(c.id))};
    EXPECT_EQ(descriptor.IsKindOf(KORPLMTypeH(KORString(c.type), KORPLMRepositoryName_Null)), c.kind)
        << c.id << " " << c.type;
  }
  KORString name;
  // The drawing's own type is "Drawing", so its match with "Generic Document" above came through
  // inheritance.
  EXPECT_EQ(KORPLMTypeDescriptor(KORPLMTypeH(Component("doc-frame-drawings"))).GetTypeName(name), S_OK);
  EXPECT_EQ(name, KORString("Drawing"));
  EXPECT_FALSE(KORPLMTypeH(KORString("No such type"), KORPLMRepositoryName_Null).IsValid());
}

TEST_F(Navigation, KnowledgeTypeAndOwnerAttribute) {
  KORIType* type = nullptr;
  ASSERT_EQ(KORCkePLMNavPublicServices::RetrieveKnowledgeType(KORString("NRXReference"), type), S_OK);
  bool supports = false;
  // The answer is in supports, not in the result: the document below also returns S_OK, with
  // false. Only a missing component is an error.
  EXPECT_EQ(KORCkeObjectTypeAccessProtectedServices::DoesObjectSupportsType(Component("prd-bicycle"), type, supports), S_OK);
  EXPECT_TRUE(supports);
  EXPECT_EQ(KORCkeObjectTypeAccessProtectedServices::DoesObjectSupportsType(Component("doc-manual"), type, supports), S_OK);
  EXPECT_FALSE(supports);
  EXPECT_EQ(KORCkeObjectTypeAccessProtectedServices::DoesObjectSupportsType(nullptr, type, supports), E_INVALIDARG);
  type->Release();

  // "Bike Part" names its own owner attribute; "Bike Product" inherits the built-in one.
  KORIType* part = nullptr;
  ASSERT_EQ(KORPLMTypeH(Component("prt-wheel")).GetIType(part), S_OK);
  EXPECT_EQ(KORCkePLMNavPublicServices::GetOwnerAttributeName(part), KORUnicodeString("V_designer"));
  part->Release();
  KORIType* product = nullptr;
  ASSERT_EQ(KORPLMTypeH(Component("prd-bicycle")).GetIType(product), S_OK);
  EXPECT_EQ(KORCkePLMNavPublicServices::GetOwnerAttributeName(product), KORUnicodeString("V_owner"));
  product->Release();
  // type still holds the address released above, so the null check that follows proves that a
  // failed lookup clears its output.
  EXPECT_EQ(KORCkePLMNavPublicServices::RetrieveKnowledgeType(KORString("Nothing"), type), E_FAIL);
  EXPECT_EQ(type, nullptr);
}

TEST_F(Navigation, AttributesIdentityAndDisplayName) {
  KORIPLMNavEntity_var entity(KORPLMSession::Find("prt-wheel"));
  KORListValKORUnicodeString names, values;
  names.Append(KORUnicodeString("V_designer"));
  names.Append(KORUnicodeString("V_missing"));
  names.Append(KORUnicodeString("V_description"));
  // S_FALSE reports that some name had no value. The missing one is skipped without a placeholder,
  // so values no longer line up with names: the third name's value is at position 2.
  EXPECT_EQ(entity->GetAttributeValues(names, values), S_FALSE);
  ASSERT_EQ(values.Size(), 2);
  EXPECT_EQ(values[1], KORUnicodeString("a.novak"));
  EXPECT_EQ(values[2], KORUnicodeString("28 inch wheel with tyre"));

  KORUnicodeString display;
  EXPECT_EQ(KORPLMAliasServices::GetPLMDisplayName(Component("prd-bicycle"), display, 0), S_OK);
  EXPECT_EQ(display, KORUnicodeString("City bicycle"));

  KORIPLMComponent* again = nullptr;
  ASSERT_EQ(KORNRXNavPLMServices::CreateSimpleObj(KORPLMID(KORString("prt-saddle")), again), S_OK);
  EXPECT_EQ(IdOf(again), "prt-saddle");
  again->Release();
  // again was released just before, and a failed creation must set it to null rather than leave
  // the old address.
  EXPECT_EQ(KORNRXNavPLMServices::CreateSimpleObj(KORPLMID(KORString("nothing")), again), E_FAIL);
  EXPECT_EQ(again, nullptr);
}

std::string TypeOf(KORIPLMComponent* component) {
  KORString name;
  KORPLMTypeDescriptor(KORPLMTypeH(component)).GetTypeName(name);
  return name.Str();
}

// Two calls for one id must give two objects, both different from the stored one, yet answering
// like it. The controls then change the type of what is created, make creation fail, and hide
// interfaces.
TEST_F(Navigation, CreateSimpleObjMakesANewObjectForTheStoredOne) {
  KORIPLMComponent *first = nullptr, *second = nullptr;
  ASSERT_EQ(KORNRXNavPLMServices::CreateSimpleObj(KORPLMID(KORString("prd-drivetrain")), first), S_OK);
  ASSERT_EQ(KORNRXNavPLMServices::CreateSimpleObj(KORPLMID(KORString("prd-drivetrain")), second), S_OK);
  KORBaseUnknown* stored = KORPLMSession::Find("prd-drivetrain");
  // Converted to the common base first, so that both sides are compared as pointers of the same
  // type.
  EXPECT_NE(static_cast<KORBaseUnknown*>(first), stored);
  EXPECT_NE(first, second);
  // It stands for the stored object: identifier, type, attributes and navigation.
  EXPECT_EQ(IdOf(first), "prd-drivetrain");
  EXPECT_EQ(TypeOf(first), TypeOf(Component("prd-drivetrain")));
  KORIPLMNavReference_var reference(first);
  ASSERT_TRUE(reference);
  EXPECT_EQ(reference->GetInstanceCount(), KORIPLMNavReference_var(stored)->GetInstanceCount());
  second->Release();

  // Changes only what is created from here on; the id still names the same stored object.
  KORPLMTestControls::SetCreatedObjectType("NRXReference");
  ASSERT_EQ(KORNRXNavPLMServices::CreateSimpleObj(KORPLMID(KORString("prd-drivetrain")), second), S_OK);
  EXPECT_EQ(TypeOf(second), "NRXReference");
  second->Release();
  KORPLMTestControls::FailCreateSimpleObj();
  EXPECT_EQ(KORNRXNavPLMServices::CreateSimpleObj(KORPLMID(KORString("prd-drivetrain")), second), E_FAIL);
  EXPECT_EQ(second, nullptr);

  // Withheld interfaces, on the stored object and on what is made for its identifier.
  KORPLMTestControls::WithholdInterfaces("prd-drivetrain", false, true);
  // The last argument hides KORIPLMNavEntity. It works by id, so first loses the interface too,
  // although it was made before the call.
  EXPECT_FALSE(KORIPLMNavEntity_var(stored));
  EXPECT_FALSE(KORIPLMNavEntity_var(first));
  EXPECT_TRUE(KORIPLMComponent_var(stored));
  // This call replaces the earlier setting instead of adding to it: the component interface is now
  // hidden and the navigation entity is back.
  KORPLMTestControls::WithholdInterfaces("prd-drivetrain", true, false);
  EXPECT_FALSE(KORIPLMComponent_var(stored));
  EXPECT_TRUE(KORIPLMNavEntity_var(stored));
  EXPECT_TRUE(KORIPLMNavReference_var(stored));
  first->Release();
  // Lifts the withholding, as the check below shows on the same stored object.
  KORPLMTestControls::Reset();
  EXPECT_TRUE(KORIPLMComponent_var(stored));
}

// Begins with the answers before any control is set: provider PLM1, publishing supported, EXPORT
// granted and DELETE refused. Results below zero mean no.
TEST_F(Navigation, ProviderFeaturesAndRightsFollowTheControls) {
  KORString provider;
  EXPECT_EQ(KORNRXNavConnectionServices::GetConnectedProvider(provider), S_OK);
  EXPECT_EQ(provider, KORString("PLM1"));
  EXPECT_EQ(KORNRXNavProviderFeatureServices::IsPublishOnLUMSupported(), S_OK);
  EXPECT_GE(KORAdpPublicSecurityServices::CheckAccess("", KORString("EXPORT")), 0);
  EXPECT_LT(KORAdpPublicSecurityServices::CheckAccess("", KORString("DELETE")), 0);

  // nullopt stands for no connected provider, and publishing support fails along with it.
  KORPLMTestControls::SetProviderName(std::nullopt);
  EXPECT_LT(KORNRXNavConnectionServices::GetConnectedProvider(provider), 0);
  EXPECT_LT(KORNRXNavProviderFeatureServices::IsPublishOnLUMSupported(), 0);
  // With a provider connected again, the refusal of publishing can only come from its own switch.
  KORPLMTestControls::SetProviderName("TST");
  KORPLMTestControls::SetPublishSupported(false);
  KORPLMTestControls::SetAccessRights({});
  EXPECT_EQ(KORNRXNavConnectionServices::GetConnectedProvider(provider), S_OK);
  EXPECT_EQ(provider, KORString("TST"));
  EXPECT_LT(KORNRXNavProviderFeatureServices::IsPublishOnLUMSupported(), 0);
  EXPECT_LT(KORAdpPublicSecurityServices::CheckAccess("", KORString("EXPORT")), 0);
}

// Uses plain TEST, so no fixture opens a product. "Document" is a valid type in the sample, but
// without a session the lookup finds nothing.
TEST(NavigationWithoutSession, ServicesAnswerFailures) {
  KORString provider;
  EXPECT_LT(KORNRXNavConnectionServices::GetConnectedProvider(provider), 0);
  EXPECT_LT(KORNRXNavProviderFeatureServices::IsPublishOnLUMSupported(), 0);
  EXPECT_FALSE(KORPLMTypeH(KORString("Document"), KORPLMRepositoryName_Null).IsValid());
}

}  // namespace
