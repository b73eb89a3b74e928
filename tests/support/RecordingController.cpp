/*
 * Turns each event into one line of text in a list the test owns, which must outlive the
 * controller. The line starts with the event's identifier and gains a part for each argument that
 * unboxes.
 */
#include "tests/support/RecordingController.h"

#include <LUMPublishCommon/platform/KORBinary.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORBinary.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCAfrComponentControllerArg.h>
#include <gtest/gtest.h>

#include "host/system/KOREventLoop.h"

RecordingController::RecordingController(std::vector<std::string>& heard, HRESULT answer)
    : _Heard(heard), _Answer(answer) {}

HRESULT RecordingController::HandleEvent(KORCAfrComponentControllerArg* event) {
  std::string line = event->GetEventID().Str();
  for (const auto& value : event->GetEventArguments()) {
    KORBinary bytes;
    KORUnicodeString text;
    // A negative result means the value is not of that type, so text is tried next; a value of
    // neither type adds nothing.
    if (KORBoxingOfKORBinary::Unbox(value, bytes) >= 0)
      line += "[" + std::string(reinterpret_cast<const char*>(bytes.getArray()), bytes.getLength()) + "]";
    else if (KORBoxingOfKORUnicodeString::Unbox(value, text) >= 0)
      line += "<" + text.Utf8() + ">";
  }
  // An expectation rather than an assertion, so the event is still recorded and answered.
  EXPECT_EQ(KOREventLoop::Main().NestingDepth(), 1) << "events come from posted work at the base level";
  _Heard.push_back(line);
  return _Answer;
}
