// The share panel's controller end to end on any bytes a page may send: the bytes arrive as the
// viewer delivers them (a "JavaScriptNotification" with one boxed binary), the real controller
// decodes them and calls a recording command. The calls must be exactly those an independent
// decoding asks for: the split at the first "=", the page's fifteen percent sequences undone in
// their order, the payload read as JSON, its string members taken and anything else read as
// empty.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORBinary.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORBinary.h>
#include <LUMPublishCommon/platform/KORCAfrComponentControllerArg.h>
#include <LUMPublishCommon/platform/KORListValKORBaseUnknown_var.h>

#include "FuzzCheck.h"
#include "HostJsonOracle.h"
#include "LUMPublishCommon/share/KORLUMShareToCommunityCmd.h"
#include "LUMPublishCommon/share/KORLUMShareToCommunityController.h"
#include "RecordingShareCommand.h"
#include "host/frame/window/KORFrmJournal.h"
#include "host/objectmodel/KORLiveObjects.h"
#include "host/system/KOREventLoop.h"

namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

std::string Decode(std::string payload) {
  static const char* const kSequences[][2] = {{"%25", "%"}, {"%3A", ":"}, {"%2F", "/"}, {"%5B", "["}, {"%5D", "]"},
                                              {"%2C", ","}, {"%20", " "}, {"%3C", "<"}, {"%3E", ">"}, {"%5E", "^"},
                                              {"%5C", "\\"}, {"%7B", "{"}, {"%7D", "}"}, {"%7C", "|"}, {"%22", "\""}};
  for (const auto& [from, to] : kSequences) payload = ReplaceAll(std::move(payload), from, to);
  return payload;
}

std::string Member(const std::optional<nlohmann::json>& root, const char* key) {
  const nlohmann::json* value = MemberOf(root ? &*root : nullptr, key);
  return value && value->is_string() ? value->get<std::string>() : "";
}

// The reference serializer refuses a string that is not UTF-8.
bool ValidUtf8(const std::string& s) {
  try {
    (void)nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  return s.find('\0') == std::string::npos;
}

std::vector<std::string> Expected(const std::string& bytes) {
  if (bytes.empty()) return {};
  const std::size_t equals = bytes.find('=');
  const std::string name = bytes.substr(0, equals);
  const std::optional<nlohmann::json> root =
      ParseAsHostReaderShould(equals == std::string::npos ? "" : Decode(bytes.substr(equals + 1)));
  if (name == "CancelShare") return {"ClosePanel"};
  if (name == "StartUpload")
    return {"StartUpload(" + Member(root, "platform_instance") + "|" + Member(root, "community_id") + "|" +
            Member(root, "content_type") + ")"};
  if (name == "PlatformChange") return {"ChangePlatform(" + Member(root, "platform_instance") + ")"};
  if (name == "ContentCreated") return {"ClosePanel"};
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t before = KORLiveObjects::Count();
  {
    KORLUMShareToCommunityCmd command;
    KORLUMShareToCommunityController controller(&command);
    KORListValKORBaseUnknown_var arguments;
    arguments.Append(KORBoxingOfKORBinary::Box(KORBinary(data, static_cast<int>(size))));
    KORCAfrComponentControllerArg* event = new KORCAfrComponentControllerArg(KORString("JavaScriptNotification"), arguments);
    FuzzCheck(controller.HandleEvent(event) == S_OK, "a notification is always answered S_OK");
    event->Release();
  }
  // The result notice of "ContentCreated" goes by delayed destruction, as every dialog does.
  KOREventLoop::Main().RunPending();
  // Text that is no UTF-8 is the host string's to mend; only which call comes is checked then.
  const std::vector<std::string> expected = Expected(bytes);
  const std::vector<std::string>& calls = RecordedCommandCalls();
  if (ValidUtf8(bytes)) {
    FuzzCheck(calls == expected, "the controller's calls are those the notification asks for");
  } else {
    FuzzCheck(calls.size() == expected.size(), "the controller makes as many calls as the notification asks for");
    for (std::size_t i = 0; i < calls.size(); ++i)
      FuzzCheck(calls[i].substr(0, calls[i].find('(')) == expected[i].substr(0, expected[i].find('(')),
                "the controller calls what the notification names");
  }
  FuzzCheck(KORLiveObjects::Count() == before, "no counted object left");
  // Nothing recorded outlives the input (the calls, the frame's journal of the notices shown), so
  // libFuzzer's leak check after each input stays on.
  std::vector<std::string>().swap(RecordedCommandCalls());
  KORFrmJournal::Clear();
  return 0;
}
