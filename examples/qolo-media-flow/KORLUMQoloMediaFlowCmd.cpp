#include "KORLUMQoloMediaFlowCmd.h"

#include <cstdint>

#include <LUMPublishCommon/platform/KORAfrCommandHeaderArg.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgsIterator.h>
#include <LUMPublishCommon/platform/KORAfrGetArguments.h>
#include <LUMPublishCommon/platform/KORApplicationFrame.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORDlgNotify.h>
#include <LUMPublishCommon/platform/KORDlgServices.h>
#include <LUMPublishCommon/platform/KORListValKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORSysFiles.h>
#include <LUMPublishCommon/webclient/KORLUMQoLoServices.h>

namespace {

// The text argument of that name of the header that started the command; empty when it has none.
KORUnicodeString HeaderArgument(const char* name) {
  KORUnicodeString value;
  KORAfrCommandHeaderArgs* args = KORAfrGetArguments();
  KORAfrCommandHeaderArgsIterator* it = args ? args->CreateIterator() : nullptr;
  if (!it) return value;
  KORAfrCommandHeaderArg arg;
  for (HRESULT hr = it->First(arg); hr >= 0; hr = it->Next(arg))
    if (arg.GetID() == KORString(name)) KORBoxingOfKORUnicodeString::Unbox(arg.GetValue(), value);
  it->Release();
  return value;
}

KORUnicodeString Number(long long value) {
  KORUnicodeString text;
  text.BuildFromNum(value);
  return text;
}

// One notice for the person; it returns when they closed it.
void Tell(const KORUnicodeString& text, bool failed) {
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  if (!frame) return;
  const KORDlgStyle style = (failed ? KORDlgNfyError : KORDlgNfyInformation) | KORDlgNfyOK;
  auto* notice = new KORDlgNotify(frame->GetMainWindow(), "QoloMediaFlowNotice", style);
  if (!notice) return;
  notice->DisplayBlocked(text, failed ? "Not published" : "Published");
  notice->RequestDelayedDestruction();
}

}  // namespace

KORLUMQoloMediaFlowCmd::KORLUMQoloMediaFlowCmd()
    : KORStateCommand("KORLUMQoloMediaFlowCmd"),
      _File(HeaderArgument("File")),
      _Community(HeaderArgument("CommunityID")),
      _Title(HeaderArgument("Title")),
      _Description(HeaderArgument("Description")) {
  // An empty address takes the setting TQOLOER_URL.
  _Client = new KORLUMQoLoServices(KORUnicodeString(), nullptr);
}

KORLUMQoloMediaFlowCmd::~KORLUMQoloMediaFlowCmd() {
  if (_Client) _Client->Release();
}

void KORLUMQoloMediaFlowCmd::BuildGraph() {
  // One state, left at once through the action that does the work; the command then ends.
  KORDialogState* start = GetInitialState("PublishFileState");
  AddTransition(start, nullptr, Action(&KORLUMQoloMediaFlowCmd::Publish));
}

bool KORLUMQoloMediaFlowCmd::Publish(void*) {
  using Text = KORUnicodeString;
  Text report;  // one line per step done
  const auto fail = [&](const char* step, const Text& why) {
    Tell(report + step + " failed: " + why, true);
    return true;
  };
  if (!_Client) return fail("Starting", "no memory for the web-service client");
  if (_File.IsEmpty() || _Community.IsEmpty()) return fail("Starting", "the arguments File and CommunityID are needed");

  // 1. Sign in: Login(1) shows the CAS sign-in panel when no CAS session is open yet.
  if (_Client->Login(1) < 0) return fail("Signing in", _Client->GetLastFailure());
  report += "Signed in.\n";

  // 2. The types and limits: is the file's extension accepted, and is the file small enough?
  KORListValKORUnicodeString accepted;
  if (_Client->GetSupportedExtensions(accepted) < 0)
    return fail("Reading the accepted types", _Client->GetLastFailure());
  const Text extension = KORDlgServices::GetFileExtensionName(_File);
  Text mediaType;
  int maxSize = -1;
  const HRESULT known = _Client->GetInfoFromExtension(extension, mediaType, maxSize);
  if (known < 0) return fail("Reading the accepted types", _Client->GetLastFailure());
  if (known == S_FALSE)
    return fail("Checking the file", Text("the server accepts no .") + extension +
                                         " files (extensions compare exactly, letter case included)");
  KORFileInfo info;
  if (KORGetFileInfo(_File, &info) < 0) return fail("Checking the file", _File + " cannot be read");
  if (maxSize >= 0 && info.Size > static_cast<std::uint64_t>(maxSize))
    return fail("Checking the file", _File + " has " + Number(static_cast<long long>(info.Size)) +
                                         " bytes; the server takes " + extension + " files up to " +
                                         Number(maxSize) + " bytes");
  report += Text("The server accepts ") + Number(accepted.Size()) + " extensions; " + extension + " files are " +
            mediaType + (maxSize >= 0 ? Text(", up to ") + Number(maxSize) + " bytes.\n" : Text(", of any size.\n"));

  // 3. The upload. "media": the file is the item itself. Only a media id proves the item exists.
  Text mediaId, uploadedType, message;
  if (_Client->AddMediaSync(_Community, _File, Text(), Text(), Text("media"), mediaId, uploadedType, message) < 0)
    return fail("Uploading", _Client->GetLastFailure());
  if (mediaId.IsEmpty()) return fail("Uploading", Text("the server created no item; it said: ") + message);
  report += Text("Uploaded as media ") + mediaId + " (" + uploadedType + ").\n";

  // 4. Name it and publish it: an upload leaves the item unpublished.
  Text title = _Title;
  if (title.IsEmpty()) {
    Text folder;
    KORSplitPath(_File, folder, title);
  }
  if (_Client->EditMediaSync(_Community, mediaId, uploadedType, title, _Description, 0, 0) < 0)
    return fail("Publishing", _Client->GetLastFailure());
  report += Text("Named \"") + title + "\" and published.";
  Tell(report, false);
  return true;
}

KORCommand* fctCreateKORLUMQoloMediaFlowCmd() { return new KORLUMQoloMediaFlowCmd; }
