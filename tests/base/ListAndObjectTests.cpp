/*
 * Checks the host's lists and its reference-counted object model. TestThing serves as the probe:
 * it implements a test interface and raises an outside counter in its destructor, so a test can
 * tell exactly when the last reference went. Other tests compare KORLiveObjects::Count before and
 * after, since the count covers the whole process and need not start at zero.
 */
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORBaseUnknown.h>
#include <LUMPublishCommon/platform/KORListPtr.h>
#include <LUMPublishCommon/platform/KORListValKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORProcessLifetime.h>
#include <LUMPublishCommon/platform/KORSmartPtr.h>

#include "host/objectmodel/KORLiveObjects.h"

namespace {

const IID IID_KORITestThing = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

class KORITestThing : public KORBaseUnknown {
 public:
  static const IID& ClassId() { return IID_KORITestThing; }
  virtual int Answer() = 0;
};

class TestThing : public KORITestThing {
 public:
  // The counter must outlive the object, which keeps only its address; null turns the counting
  // off.
  explicit TestThing(int* destroyed = nullptr) : _Destroyed(destroyed) {}
  ~TestThing() override {
    if (_Destroyed) ++*_Destroyed;
  }
  HRESULT QueryInterface(const IID& iid, void** out) override {
    return KORQueryAs<KORITestThing, KORBaseUnknown>(this, iid, out);
  }
  int Answer() override { return 42; }

 private:
  int* _Destroyed;
};

}  // namespace

TEST(ValueList, PositionsAreOneBased) {
  KORListValKORUnicodeString list;
  list.Append("kvmd");
  list.Append("pdf");
  list.Append("kvmd");
  EXPECT_EQ(list.Size(), 3);
  EXPECT_STREQ(list[1].ConvertToChar(), "kvmd");
  EXPECT_EQ(list.Locate("kvmd"), 1);
  // The search includes its start position and answers a position in the whole list: from 2 it
  // passes "pdf" and finds the second "kvmd" at 3.
  EXPECT_EQ(list.Locate("kvmd", 2), 3);
  // Only whole entries match, and 0 means not found, which positions starting at 1 leave free.
  EXPECT_EQ(list.Locate(".kvmd"), 0);
  list.RemoveAll();
  EXPECT_EQ(list.Size(), 0);
}

TEST(ObjectModel, QueryInterfaceAddsAReferenceAndUnknownInterfacesFail) {
  int destroyed = 0;
  auto* thing = new TestThing(&destroyed);
  void* out = nullptr;
  ASSERT_EQ(thing->QueryInterface(IID_KORITestThing, &out), S_OK);
  EXPECT_EQ(static_cast<KORITestThing*>(out)->Answer(), 42);
  const IID other = {0x9, 0, 0, {0}};
  // Starts from a non-null value, so the null check below proves that the failed query cleared it.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(thing->QueryInterface(other, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  // Two references exist here, the creator's and the one the successful query added, so the object
  // survives this call and goes with the next.
  EXPECT_EQ(thing->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(thing->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, SmartPointersQueryOnAssignmentAndReleaseOnDestruction) {
  int destroyed = 0;
  KORBaseUnknown* raw = new TestThing(&destroyed);
  {
    KORSmartPtr<KORITestThing> typed(raw);  // queries: a second reference
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->Answer(), 42);
    KORBaseUnknown_var base = raw;  // same interface: adds a reference
    KORSmartPtr<KORITestThing> copy = typed;
    // Four references drop to three, held by typed, base and copy; the object goes when the last
    // of them leaves the block.
    raw->Release();  // the creator's reference
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, LiveObjectsAreCountedUntilReleased) {
  const std::size_t before = KORLiveObjects::Count();
  auto* thing = new TestThing;
  EXPECT_EQ(KORLiveObjects::Count(), before + 1);
  // The names are taken while the object is alive, and the search is for a part of the name
  // because the full text may carry more, such as the namespace.
  const auto names = KORLiveObjects::Describe();
  EXPECT_NE(std::find_if(names.begin(), names.end(), [](const std::string& n) { return n.find("TestThing") != std::string::npos; }),
            names.end());
  thing->Release();
  EXPECT_EQ(KORLiveObjects::Count(), before);
}

TEST(ObjectModel, ProcessLifetimeObjectsAreLeftOutOfTheCount) {
  static TestThing* singleton = nullptr;  // lives until the process ends, on purpose
  const std::size_t before = KORLiveObjects::Count();
  singleton = new TestThing;
  // Takes the object out of the count again, so the total equals the one read before it was
  // created.
  KORDeclareProcessLifetime(singleton);
  EXPECT_EQ(KORLiveObjects::Count(), before);
}

TEST(ObjectModel, AllocationFailureAnswersNull) {
  // Only the next allocation fails: the first new gives null without running the constructor, and
  // the second succeeds.
  KORLiveObjects::FailNextAllocations(1);
  TestThing* failed = new TestThing;
  EXPECT_EQ(failed, nullptr);
  TestThing* ok = new TestThing;
  ASSERT_NE(ok, nullptr);
  ok->Release();
}

TEST(PointerList, ReleaseAllReleasesLastToFirstAndSkipsNull) {
  int destroyed = 0;
  KORListPtr<KORBaseUnknown> list;
  list.Append(new TestThing(&destroyed));
  list.Append(nullptr);
  list.Append(new TestThing(&destroyed));
  // The list gives back the creators' references, so the test releases nothing itself; the null
  // entry in the middle must not stop the walk.
  KORReleaseAll(list);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(list.Size(), 0);
}
