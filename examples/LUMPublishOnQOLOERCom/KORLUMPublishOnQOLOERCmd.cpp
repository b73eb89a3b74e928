/*
 * Publishes exported products to a community server as media items. The login sub-command is built
 * around this object's client and its connected flag, and IsConnected reports that flag. Each
 * upload then goes through the same client to the community that CommunityId finds, and adds its
 * outcome to a message shared by all files.
 */
#include "KORLUMPublishOnQOLOERCmd.h"

#include <LUMPublishCommon/platform/KORAfrCommandHeaderArg.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgsIterator.h>
#include <LUMPublishCommon/platform/KORAfrGetArguments.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>
#include <LUMPublishCommon/webclient/KORLUMQoLoServices.h>

#include "KORLUMQOLOERLoginCmd.h"

namespace {

// What the classic menu header carries until a community is chosen.
constexpr const char* CommunityPlaceholder = "Community id";

// Walks the arguments of the command header until the iterator returns a failing HRESULT. Without
// arguments or an iterator the result is empty, and if a name occurs twice the later value
// replaces the earlier one.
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

}  // namespace

KORLUMPublishOnQOLOERCmd::KORLUMPublishOnQOLOERCmd()
    : KORLUMPublishCmd("KORLUMPublishOnQOLOERCmd"), _HeaderCommunity(HeaderArgument("CommunityID")) {
  // An empty address takes "TQOLOER_URL".
  _Client = new KORLUMQoLoServices(KORUnicodeString(), nullptr);
}

KORLUMPublishOnQOLOERCmd::~KORLUMPublishOnQOLOERCmd() {
  // The base destroys the login sub-command only after this; it runs no more from here on.
  if (_LoginCommand) _LoginCommand->Cancel(nullptr, nullptr);
  // Must follow the Cancel above, because the login command was given a reference to this client.
  if (_Client) _Client->Release();
}

HRESULT KORLUMPublishOnQOLOERCmd::BuildLoginCommand(KORStateCommand*& loginCommand) {
  loginCommand = nullptr;
  if (!_Client) return E_OUTOFMEMORY;
  // The same object goes to the caller and into _LoginCommand, so the destructor can cancel it. It
  // receives _Connected along with the client; no other code in this class hands out or changes
  // that flag.
  loginCommand = _LoginCommand = new KORLUMQOLOERLoginCmd(*_Client, _Connected);
  return loginCommand ? S_OK : E_OUTOFMEMORY;
}

bool KORLUMPublishOnQOLOERCmd::IsConnected(void*) { return _Connected; }

// The environment setting wins over the header. With no setting and a header still reading
// "Community id", the result is empty, and UploadModelToServer then refuses the file before
// contacting the server.
KORUnicodeString KORLUMPublishOnQOLOERCmd::CommunityId() const {
  KORUnicodeString setting(KORGetEnv("QOLOER_COMMUNITY_ID"));
  if (!setting.IsEmpty()) return setting;
  if (_HeaderCommunity != KORUnicodeString(CommunityPlaceholder)) return _HeaderCommunity;
  return {};
}

HRESULT KORLUMPublishOnQOLOERCmd::UploadModelToServer(const KORUnicodeString& filePath,
                                                      const KORUnicodeString& displayName,
                                                      const KORUnicodeString&, const KORUnicodeString& description,
                                                      int& errorCode, KORUnicodeString& message) {
  // Every file gets a line of the notice, so the person sees what happened to each.
  if (!message.IsEmpty()) message += "\n";
  const KORUnicodeString community = CommunityId();
  if (community.IsEmpty()) {
    message += displayName;
    message += ": not published, because no community is chosen. Set QOLOER_COMMUNITY_ID to the identifier of "
               "the community that receives the products, then publish again.";
    errorCode = E_INVALIDARG;
    return E_INVALIDARG;
  }
  // Filled in by AddMediaSync; the server's message is shown after a success as well as after a
  // failure.
  KORUnicodeString mediaId, mediaType, serverMessage;
  const HRESULT uploaded =
      _Client ? _Client->AddMediaSync(community, filePath, displayName, description, KORUnicodeString("media"), mediaId,
                                      mediaType, serverMessage)
              : E_OUTOFMEMORY;
  message += displayName;
  if (uploaded >= 0) {
    message += ": published as media ";
    message += mediaId;
  } else {
    message += ": not published";
    // Set only on failure, so a later file that succeeds does not wipe out the error of an earlier
    // one.
    errorCode = uploaded;
  }
  if (!serverMessage.IsEmpty()) {
    message += " (the server says: ";
    message += serverMessage;
    message += ")";
  } else if (uploaded < 0) {
    message += ". Check that the community server can be reached and that you may post in the community, then "
               "publish again.";
  }
  return uploaded;
}

KORCommand* fctCreateKORLUMPublishOnQOLOERCmd() { return new KORLUMPublishOnQOLOERCmd; }
