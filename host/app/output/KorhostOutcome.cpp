#include "host/app/output/KorhostOutcome.h"

#include <LUMPublishCommon/platform/KORMsgCatalog.h>

#include "host/app/output/KorhostPrintable.h"
#include "host/app/flows/KorhostWebCalls.h"

bool KorhostIsSignInNotice(const std::string& text) {
  for (const char* catalog : {"KORLUMPublishOnLUMCmd", "KORLUMPublishOnQOLOERCmd"})
    if (text == KORMsgCatalog::BuildMessage(KORString(catalog), KORString("ErrorLoginMessage")).Utf8()) return true;
  return false;
}

namespace {

// A notice quoted in a failure's sentence, which is one line: the notice's lines joined by spaces.
std::string Quoted(const std::string& notice) {
  std::string quoted;
  for (const std::string& line : KorhostLines(notice)) quoted += (quoted.empty() ? "" : " ") + line;
  return "\"" + quoted + "\"";
}

}  // namespace

void KorhostReportCreated(KorhostJournal& journal, const KorhostFrameJournal& frame, const KorhostServers& servers,
                          const KorhostResults& results) {
  if (frame.mediaId.empty() || !KorhostIsMediaId(frame.mediaId)) return;
  const std::string address = servers.community + "media/" + frame.mediaId;
  journal.Note("media " + frame.mediaId + " in community " + frame.communityId + ", at " + address);
  results.Add({{"media_id", frame.mediaId}, {"address", address}, {"community", frame.communityId}},
              "media id: " + frame.mediaId + "\nmedia address: " + address + "\n");
}

int KorhostOutcome(KorhostJournal& journal, const KorhostFrameJournal& frame, const KorhostServers& servers,
                   const KorhostResults& results, const std::string& successText, size_t exchangesBefore,
                   const char* nothingDone) {
  // The address and the results are built from the id: one of another form is not printed.
  if (!frame.mediaId.empty() && !KorhostIsMediaId(frame.mediaId)) {
    KorhostFail(KorhostUnlikeMediaId(frame.mediaId));
    return 1;
  }
  const bool succeeded = !successText.empty() && !frame.dialogs.empty() && frame.dialogs.back().text == successText;
  if (succeeded) return 0;
  if (!frame.mediaId.empty()) {
    // The server holds the item whatever came after: it is told with its address.
    KorhostReportCreated(journal, frame, servers, results);
    KorhostFail("media " + frame.mediaId + " was created, but the share ended without its success notice" +
                (frame.dialogs.empty() ? std::string() : " (the last notice: " + Quoted(frame.dialogs.back().text) + ")"));
    return 1;
  }
  // A sign-in not even tried for want of a user name or password is told as korhost login tells it.
  if (!frame.dialogs.empty() && KorhostIsSignInNotice(frame.dialogs.back().text) &&
      KorhostExplainLogin(journal, servers) == KorhostNoCredentials()) {
    KorhostFail(KorhostNoCredentials() + "; " + nothingDone);
    return 1;
  }
  std::string why = frame.dialogs.empty() ? std::string(nothingDone) : "the flow ended with the notice " + Quoted(frame.dialogs.back().text);
  // The notice says that the export failed; the host knows why, and where.
  if (!frame.exportFailure.empty()) {
    KorhostFail(why + ": " + frame.exportFailure + "; " + nothingDone);
    return 1;
  }
  if (!frame.pageFailure.empty()) {
    why = "the share page " + frame.panelAddress + " was not shown (" + frame.pageFailure + ")";
    if (const auto unreachable = KorhostExplainUnreachable(journal, servers)) why += ": " + *unreachable;
    KorhostFail(why);
    return 1;
  }
  if (const auto failed = journal.LastFailed(exchangesBefore)) {
    why += ": " + KorhostExplainExchange(*failed, servers);
    if (const std::string fate = KorhostUploadFate(journal, exchangesBefore, servers); !fate.empty()) why += "; " + fate;
  }
  else if (const auto login = KorhostExplainLogin(journal, servers); journal.Exchanges().size() > exchangesBefore &&
                                                                   login.find("refused") != std::string::npos)
    why += ": " + login;
  KorhostFail(why);
  return 1;
}
