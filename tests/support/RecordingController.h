#pragma once
#include <LUMPublishCommon/platform/KORAdapterCAfrComponentController.h>

#include <string>
#include <vector>

// A component controller that writes down what it was told, one line an event:
// "JavaScriptNotification[bytes]" for a binary argument, "NavigationError<why>" for text, and
// "PanelClosed" with none. Answers every event with `answer`. Events must come from posted work
// at the base level of the event loop, never from inside a nested one.
class RecordingController : public KORAdapterCAfrComponentController {
 public:
  explicit RecordingController(std::vector<std::string>& heard, HRESULT answer = S_OK);
  HRESULT HandleEvent(KORCAfrComponentControllerArg* event) override;

 private:
  std::vector<std::string>& _Heard;
  HRESULT _Answer;
};
