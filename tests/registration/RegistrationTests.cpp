// What the module enters in the object dictionary when the host loads it, seen through the
// dictionary alone, each case in a process of its own.
#include <dlfcn.h>

#include <cstdio>
#include <sstream>

#include <gmock/gmock.h>

#include <LUMPublishCommon/platform/KORAdapterCAfrComponentController.h>
#include <LUMPublishCommon/platform/KORCAfrMenuEntryPointAdapter.h>
#include <LUMPublishCommon/platform/KORICAfrComponentController.h>
#include <LUMPublishCommon/platform/KORICAfrMenuEntryPoint.h>
#include <LUMPublishCommon/platform/KORMetaClass.h>
#include <LUMPublishCommon/platform/KORTrace.h>

#include "host/objectmodel/KORLiveObjects.h"
#include "host/objectmodel/KORObjectDictionary.h"
#include "tests/registration/FreshProcess.h"

namespace {

// {7AD7898B-B6D3-4A41-9FCE-E7F6F25BF93D}
constexpr IID kCallbackIid = {0x7AD7898B, 0xB6D3, 0x4A41, {0x9F, 0xCE, 0xE7, 0xF6, 0xF2, 0x5B, 0xF9, 0x3D}};

// Null is accepted, for the description as well as for its base, so a failed lookup shows up as
// "(none)" in the transcript and does not crash the child.
std::string Describe(const KORMetaClass* m) {
  if (!m) return "(none)";
  std::ostringstream out;
  out << m->ClassName() << " kind " << m->Kind() << " base " << (m->Base() ? m->Base()->ClassName() : "(none)")
      << " late type \"" << m->LateType() << "\" framework \"" << m->FWName() << "\"";
  return out.str();
}

// The last line gets its newline too, which is why the expected transcripts end in one.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The count taken before loading shows that the dictionary starts empty, so the lines after it
// come from the load. The text is compared whole, which makes the order part of the check: the
// callback interface comes first, entered once through MetaObject and once plainly, and the trace
// channel comes last.
TEST(Registration, LoadingEntersTheSixRegistrationsInOrder) {
  const std::string transcript = InFreshProcess([] {
    std::string out = "before: " + std::to_string(KORObjectDictionary::Entries().size()) + "\n";
    // The early answer cannot equal the expected text, so a failed load fails the test and says
    // why.
    if (!LoadModule()) return out + "not loaded";
    return out + Join(KORObjectDictionary::Entries());
  });
  // A gtest assertion that failed inside the child would be recorded in the child's memory and
  // lost with it. The child therefore writes its findings as text, and the parent does the
  // asserting.
  EXPECT_EQ(transcript,
            "before: 0\n"
            "interface KORILUMQoLoServicesCB through MetaObject\n"
            "interface KORILUMQoLoServicesCB\n"
            "extension KORLUMPublishMenuEntryPoints of ShareToCummunity for KORICAfrMenuEntryPoint\n"
            "factory KORLUMShareToCommunityCmd\n"
            "extension KORLUMShareToCommunityController of Null for KORICAfrComponentController\n"
            "extension KORLUMShareToCommunityMenuEntryPoints of KORLUMShareToCommunityItem for KORICAfrMenuEntryPoint\n"
            "trace KORLUMQoloTrace\n");
}

TEST(Registration, TheCallbackInterfaceIsDescribedBeforeAnythingElseIsCalled) {
  const std::string transcript = InFreshProcess([] {
    void* module = LoadModule();
    if (!module) return std::string("not loaded");
    // The first calls into the module after loading.
    auto className = reinterpret_cast<const char* (*)()>(dlsym(module, "_ZN21KORILUMQoLoServicesCB9ClassNameEv"));
    // These are Itanium-mangled names, in which 21 and 7 are the lengths of the class and method
    // names. Renaming either means changing the string. The return type is not part of the name,
    // so dlsym cannot notice a wrong one; the cast has to follow the declaration by hand.
    auto classId = reinterpret_cast<const IID& (*)()>(dlsym(module, "_ZN21KORILUMQoLoServicesCB7ClassIdEv"));
    auto metaObject = reinterpret_cast<KORMetaClass* (*)()>(dlsym(module, "_ZN21KORILUMQoLoServicesCB10MetaObjectEv"));
    // Calling through a null pointer would kill the child before it writes anything, as the
    // transcript is sent after the body returns.
    if (!className || !classId || !metaObject) return std::string("statics not exported");
    std::ostringstream out;
    out << "ClassName " << className() << "\n";
    out << "ClassId matches " << (classId() == kCallbackIid) << "\n";
    const KORMetaClass* entered = KORObjectDictionary::FindInterface(kCallbackIid);
    out << "entered " << Describe(entered) << "\n";
    // Pointers are compared, not contents: MetaObject has to answer the very object entered in the
    // dictionary, not a second description that looks alike.
    out << "same description " << (entered == metaObject()) << "\n";
    // A missing entry also prints "none" here; the "entered" line above tells the two cases apart.
    out << "implementation " << (entered && entered->Implementation() ? "some" : "none") << "\n";
    return out.str();
  });
  EXPECT_EQ(transcript,
            "ClassName KORILUMQoLoServicesCB\n"
            "ClassId matches 1\n"
            "entered KORILUMQoLoServicesCB kind 8 base KORBaseUnknown late type \"\" framework \"LUMPublishOnLUMCom\"\n"
            "same description 1\n"
            "implementation none\n");
}

TEST(Registration, TheHostFindsFactoryEntryPointsAndControllerThroughTheDictionary) {
  const std::string transcript = InFreshProcess([] {
    void* module = LoadModule();
    if (!module) return std::string("not loaded");
    std::ostringstream out;
    // The entry is the exported factory itself, not a function of the module standing for it.
    const KORFactoryFunction factory = KORObjectDictionary::FindFactory("KORLUMShareToCommunityCmd");
    // Both sides are addresses in the loaded module, so equality holds for the exported function
    // itself and fails for a wrapper that merely calls it. A missing factory prints 0 without the
    // lookup.
    out << "factory " << (factory ? "found" : "missing") << ", the exported one "
        << (factory && reinterpret_cast<void*>(factory) == dlsym(module, "fctCreateKORLUMShareToCommunityCmd"))
        << "\n";

    // Both menu entry points go through the same steps, one for each late type, and each must
    // leave nothing alive before the next begins.
    for (const char* lateType : {"ShareToCummunity", "KORLUMShareToCommunityItem"}) {
      const auto found = KORObjectDictionary::FindExtensions(lateType, KORICAfrMenuEntryPoint::ClassName());
      out << lateType << ": " << found.size() << " entry point\n";
      // With no match there is no found[0] to read, and with several the choice would be
      // arbitrary. The lines left out make the comparison fail.
      if (found.size() != 1) continue;
      out << "  " << Describe(found[0].extension) << "\n";
      // Taken before the first creator call, so that a description added by creating an object
      // would show as a difference below.
      const auto classesBefore = KORObjectDictionary::ClassNames();
      // Two creator calls: two entry points, one description.
      KORBaseUnknown* first = found[0].creator(nullptr, nullptr);
      KORBaseUnknown* second = found[0].creator(nullptr, nullptr);
      void* asEntryPoint = nullptr;
      out << "  created " << (first && second && first != second) << ", answers the interface "
          << (first && first->QueryInterface(IID_KORICAfrMenuEntryPoint, &asEntryPoint) == S_OK) << "\n";
      // A successful QueryInterface hands out a reference of its own, separate from the one the
      // creator gave. Without this Release the object would outlive first->Release() and the count
      // below would not be 0.
      if (asEntryPoint) static_cast<KORICAfrMenuEntryPoint*>(asEntryPoint)->Release();
      out << "  descriptions unchanged " << (KORObjectDictionary::ClassNames() == classesBefore) << ", same one "
          << (KORObjectDictionary::FindMetaClass(found[0].extension->ClassName()) == found[0].extension) << "\n";
      // Each creator call is paired with one Release, and the live count is read after both.
      if (first) first->Release();
      if (second) second->Release();
      out << "  left alive " << KORLiveObjects::Count() << "\n";
    }

    const auto controllers = KORObjectDictionary::FindExtensions("Null", KORICAfrComponentController::ClassName());
    out << "Null: " << controllers.size() << " controller\n";
    // The creator is reached through controllers[0], so the block runs for exactly one match;
    // otherwise its lines are absent and the comparison fails.
    if (controllers.size() == 1) {
      out << "  " << Describe(controllers[0].extension) << "\n";
      KORBaseUnknown* tie = controllers[0].creator(nullptr, nullptr);
      // The forwarding object and the controller it holds.
      out << "  alive with its forwarding object " << KORLiveObjects::Count() << "\n";
      void* asController = nullptr;
      out << "  answers the interface "
          << (tie && tie->QueryInterface(IID_KORICAfrComponentController, &asController) == S_OK) << "\n";
      // The void pointer may be cast to this interface because it was asked for with this
      // interface's IID; the two must be changed together.
      if (asController) static_cast<KORICAfrComponentController*>(asController)->Release();
      // This last Release has to take down both objects counted above, so the count goes from 2 to
      // 0.
      if (tie) tie->Release();
      out << "  left alive " << KORLiveObjects::Count() << "\n";
      // Set after the live count has been read and just before the creator call, so that the
      // failure falls on the creator's allocation. The creator is expected to answer null.
      KORLiveObjects::FailNextAllocations(1);
      out << "  without memory " << (controllers[0].creator(nullptr, nullptr) == nullptr) << "\n";
    }
    // Looked up again because the results of the loop above are local to it.
    const auto menu = KORObjectDictionary::FindExtensions("ShareToCummunity", KORICAfrMenuEntryPoint::ClassName());
    if (!menu.empty()) {
      // The same check for an entry point, which is made by another creator than the controller's.
      KORLiveObjects::FailNextAllocations(1);
      out << "entry point without memory " << (menu[0].creator(nullptr, nullptr) == nullptr) << "\n";
    }
    return out.str();
  });
  EXPECT_EQ(transcript,
            "factory found, the exported one 1\n"
            "ShareToCummunity: 1 entry point\n"
            "  KORLUMPublishMenuEntryPoints kind 2 base KORCAfrMenuEntryPointAdapter late type \"ShareToCummunity\" "
            "framework \"LUMPublishOnLUMCom\"\n"
            "  created 1, answers the interface 1\n"
            "  descriptions unchanged 1, same one 1\n"
            "  left alive 0\n"
            "KORLUMShareToCommunityItem: 1 entry point\n"
            "  KORLUMShareToCommunityMenuEntryPoints kind 2 base KORCAfrMenuEntryPointAdapter late type "
            "\"KORLUMShareToCommunityItem\" framework \"LUMPublishOnLUMCom\"\n"
            "  created 1, answers the interface 1\n"
            "  descriptions unchanged 1, same one 1\n"
            "  left alive 0\n"
            "Null: 1 controller\n"
            "  KORLUMShareToCommunityController kind 1 base KORAdapterCAfrComponentController late type \"Null\" "
            "framework \"LUMPublishOnLUMCom\"\n"
            "  alive with its forwarding object 2\n"
            "  answers the interface 1\n"
            "  left alive 0\n"
            "  without memory 1\n"
            "entry point without memory 1\n");
}

TEST(Registration, TheTraceChannelLivesWhileTheModuleIsLoaded) {
  const std::string transcript = InFreshProcess([] {
    void* module = LoadModule();
    if (!module) return std::string("not loaded");
    std::ostringstream out;
    for (const KORTrace* t : KORObjectDictionary::Traces())
      out << t->Name() << " \"" << t->Description() << "\" mode " << t->Mode() << " to " << t->Destination()
          << " size " << t->Size() << "\n";
    // For exported data dlsym gives the address of the object itself, not of a pointer to it, so
    // the result is cast directly and not dereferenced.
    auto* exported = static_cast<const KORTrace*>(dlsym(module, "KORLUMQoloTrace"));
    // The emptiness test comes first because element 0 of an empty list must not be read.
    out << "exported object is the channel " << (!KORObjectDictionary::Traces().empty() && exported == KORObjectDictionary::Traces()[0]) << "\n";
    dlclose(module);
    // The exported pointer must not be used after dlclose. The channel has to leave the list on
    // unloading, while the entries remain as a record: the same 7 lines that the loading test
    // expects.
    out << "after unload " << KORObjectDictionary::Traces().size() << " channels, "
        << KORObjectDictionary::Entries().size() << " entries kept\n";
    return out.str();
  });
  EXPECT_EQ(transcript,
            "KORLUMQoloTrace \"Traces for DidudiduradarEzodi Web Services\" mode 0 to STDERR size 1024\n"
            "exported object is the channel 1\n"
            "after unload 0 channels, 7 entries kept\n");
}

}  // namespace
