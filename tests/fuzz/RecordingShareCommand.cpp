// The share command as the controller sees it, recording each call instead of acting: the
// controller's code is the real one, compiled against the real command header.
#include "RecordingShareCommand.h"

#include "LUMPublishCommon/share/KORLUMShareToCommunityCmd.h"

std::vector<std::string>& RecordedCommandCalls() {
  static std::vector<std::string> calls;
  return calls;
}

KORLUMShareToCommunityCmd::KORLUMShareToCommunityCmd()
    : KORCommand(nullptr, KORString("KORLUMShareToCommunityCmd")), _Alive(std::make_shared<int>(0)) {}

KORLUMShareToCommunityCmd::~KORLUMShareToCommunityCmd() = default;

KORStatusChangeRC KORLUMShareToCommunityCmd::Activate(KORCommand*, KORNotification*) {
  return KORStatusChangeRCCompleted;
}

HRESULT KORLUMShareToCommunityCmd::ClosePanel() {
  RecordedCommandCalls().push_back("ClosePanel");
  return S_OK;
}

HRESULT KORLUMShareToCommunityCmd::ChangePlatform(const KORUnicodeString& address) {
  RecordedCommandCalls().push_back("ChangePlatform(" + address.Utf8() + ")");
  return S_OK;
}

HRESULT KORLUMShareToCommunityCmd::StartUpload(const KORUnicodeString& platformInstance,
                                               const KORUnicodeString& communityId,
                                               const KORUnicodeString& contentType) {
  RecordedCommandCalls().push_back("StartUpload(" + platformInstance.Utf8() + "|" + communityId.Utf8() + "|" +
                                   contentType.Utf8() + ")");
  return S_OK;
}
