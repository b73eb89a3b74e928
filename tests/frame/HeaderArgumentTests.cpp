// Header arguments of a started command, and the boxing of values.
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArg.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgsIterator.h>
#include <LUMPublishCommon/platform/KORAfrGetArguments.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORBinary.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORListValKORBaseUnknown_var.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCommand.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/frame/KORFrmTestControls.h"
#include "tests/frame/FrameFixture.h"
#include "tests/support/EventLoopPump.h"

namespace {

// Reads its header arguments the way a started command does, and ends itself when activated.
class ArgumentReader : public KORCommand {
 public:
  // The arguments are read in the constructor because KORAfrGetArguments returns null once the
  // start is over. Without arguments, seen stays empty.
  ArgumentReader() : KORCommand(nullptr, "ArgumentReader") {
    if (KORAfrCommandHeaderArgs* args = KORAfrGetArguments()) {
      KORAfrCommandHeaderArgsIterator* it = args->CreateIterator();
      KORAfrCommandHeaderArg arg;
      // A negative result from First or Next ends the loop, so an empty set of arguments runs it
      // zero times.
      for (HRESULT hr = it->First(arg); hr >= 0; hr = it->Next(arg)) {
        // Declared inside the loop on purpose: Unbox leaves the text alone when the value is null,
        // so "Empty" gives "". A string shared between rounds would still hold "two" there.
        KORUnicodeString text;
        KORBoxingOfKORUnicodeString::Unbox(arg.GetValue(), text);
        seen.emplace_back(arg.GetID().Str(), text.Utf8());
      }
      it->Release();
    }
    RequestStatusChange(KORCommandMsgRequestActivation);
  }
  KORStatusChangeRC Activate(KORCommand*, KORNotification*) override {
    // The command ends itself on activation, so a test has to read seen before it turns the loop.
    RequestDelayedDestruction();
    return KORStatusChangeRCCompleted;
  }
  std::vector<std::pair<std::string, std::string>> seen;
};

}  // namespace

using HeaderArgumentTest = FrameTest;

TEST_F(HeaderArgumentTest, AStartedCommandReadsItsHeaderArgumentsInOrderAndOnlyWhileStarting) {
  KORSmartPtr<KORAfrCommandHeaderArgs> args;
  args.adopt(new KORAfrCommandHeaderArgs);
  args->Set("First", KORBoxingOfKORUnicodeString::Box("one"));
  args->Set("Second", KORBoxingOfKORUnicodeString::Box("two"));
  args->Set("First", KORBoxingOfKORUnicodeString::Box("uno"));  // replaced in its place
  args->Set("Empty", KORBaseUnknown_var());
  // An empty name is refused with a negative result and adds nothing, as the list of seen
  // arguments shows below.
  EXPECT_LT(args->Set("", KORBoxingOfKORUnicodeString::Box("x")), 0);

  ArgumentReader* reader = nullptr;
  // The lambda also stores the new command in reader, which gives the test the concrete type and
  // lets it compare the returned pointer.
  KORCommand* started = KORFrmTestControls::StartCommand([&] { return reader = new ArgumentReader; }, args.get());
  ASSERT_EQ(started, reader);
  EXPECT_EQ(reader->seen, (std::vector<std::pair<std::string, std::string>>{{"First", "uno"}, {"Second", "two"}, {"Empty", ""}}));
  EXPECT_EQ(KORAfrGetArguments(), nullptr);

  ArgumentReader* plain = new ArgumentReader;  // not started by a header: no arguments
  EXPECT_TRUE(plain->seen.empty());
  // These turns activate both commands, and each then asks for its own destruction. Neither reader
  // nor plain may be used from here on.
  PumpEventLoopOnce();
  PumpEventLoopOnce();
  const auto live = KORFrmTestControls::LiveCommands();
  EXPECT_EQ(std::count(live.begin(), live.end(), "ArgumentReader"), 0);
}

TEST_F(HeaderArgumentTest, TheIteratorWalksASnapshotAndAnswersFailurePastTheEnd) {
  KORSmartPtr<KORAfrCommandHeaderArgs> args;
  args.adopt(new KORAfrCommandHeaderArgs);
  args->Set("A", KORBoxingOfKORUnicodeString::Box("a"));
  KORSmartPtr<KORAfrCommandHeaderArgsIterator> it;
  it.adopt(args->CreateIterator());
  // Emptying the arguments after the iterator was made shows that it walks its own copy: "A" is
  // still found although Size is 0.
  args->RemoveAll();
  KORAfrCommandHeaderArg arg;
  ASSERT_GE(it->First(arg), 0);
  EXPECT_EQ(arg.GetID().Str(), "A");
  // A failed Next leaves arg holding the previous entry, so callers must go by the result and not
  // by the content of arg.
  EXPECT_LT(it->Next(arg), 0);
  EXPECT_EQ(arg.GetID().Str(), "A");  // unchanged
  EXPECT_GE(it->First(arg), 0);       // First starts again
  EXPECT_EQ(args->Size(), 0);
}

TEST_F(HeaderArgumentTest, BoxesGiveBackWhatWasBoxedAndRefuseOtherKinds) {
  KORUnicodeString text;
  ASSERT_GE(KORBoxingOfKORUnicodeString::Unbox(KORBoxingOfKORUnicodeString::Box("adresse é"), text), 0);
  EXPECT_EQ(text.Utf8(), "adresse é");

  // The length is given because the third byte is zero; without it the string would stop after
  // "a=", at 2 bytes instead of 5.
  const std::string bytes("a=\0\xff%", 5);
  KORBinary binary;
  ASSERT_GE(KORBoxingOfKORBinary::Unbox(
                KORBoxingOfKORBinary::Box(KORBinary(reinterpret_cast<const unsigned char*>(bytes.data()), 5)), binary),
            0);
  ASSERT_EQ(binary.getLength(), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(binary.getArray()), 5), bytes);
  // An empty binary has a null array, so the pointer must not be read without looking at the
  // length.
  EXPECT_EQ(KORBinary().getArray(), nullptr);

  // A boxed list holds its elements; unboxing gives the same objects.
  KORBaseUnknown_var element;
  element.adopt(new KORBaseUnknown);
  KORListValKORBaseUnknown_var list;
  list.Append(element);
  list.Append(KORBaseUnknown_var());
  KORBaseUnknown_var boxedList = KORBoxingOfKORListValKORBaseUnknown_var::Box(list);
  // Clearing the source list after boxing shows that the box has a list of its own: both entries
  // come back.
  list.RemoveAll();
  KORListValKORBaseUnknown_var back;
  ASSERT_GE(KORBoxingOfKORListValKORBaseUnknown_var::Unbox(boxedList, back), 0);
  ASSERT_EQ(back.Size(), 2);
  // List positions start at 1, so back[1] is the element and back[2] the null handle appended
  // after it.
  EXPECT_EQ(back[1].get(), element.get());
  EXPECT_FALSE(back[2]);

  // Wrong kinds and null handles leave the value as it was.
  KORUnicodeString kept("kept");
  EXPECT_EQ(KORBoxingOfKORUnicodeString::Unbox(boxedList, kept), E_INVALIDARG);
  EXPECT_EQ(KORBoxingOfKORUnicodeString::Unbox(KORBaseUnknown_var(), kept), E_INVALIDARG);
  EXPECT_EQ(kept.Utf8(), "kept");
  KORListValKORBaseUnknown_var keptList;
  keptList.Append(element);
  EXPECT_EQ(KORBoxingOfKORListValKORBaseUnknown_var::Unbox(KORBoxingOfKORUnicodeString::Box("x"), keptList), E_INVALIDARG);
  EXPECT_EQ(keptList.Size(), 1);
  // A plain object that is not a box is refused as well, and binary keeps the 5 bytes from the
  // earlier unboxing.
  EXPECT_EQ(KORBoxingOfKORBinary::Unbox(element, binary), E_INVALIDARG);
  EXPECT_EQ(binary.getLength(), 5);
}
