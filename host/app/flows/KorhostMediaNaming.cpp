/*
 * Works with the community server's media through the web-service client: one function names and
 * publishes an item that an upload has created, the other looks up the media type for a file
 * extension. The edit heeds the stop state of KorhostCancellableSection before it starts and again
 * if it fails, so that the person reads the real cause. Results go into the caller's JSON fields,
 * where "published" turns true only after a successful edit.
 */
#include "host/app/flows/KorhostMediaNaming.h"

#include <chrono>

#include <LUMPublishCommon/webclient/KORLUMQoLoServices.h>

#include "host/app/flows/KorhostInterrupt.h"
#include "host/app/flows/KorhostWebCalls.h"

bool KorhostNameMedia(KorhostJournal& journal, const KorhostServers& servers, const KorhostNaming& naming,
                      const std::string& objectName, const std::string& community, const std::string& mediaId,
                      const std::string& mediaType, const std::string& deadlineText, nlohmann::json& fields) {
  // Set before the first return, so the field is there whether the edit is not wanted, stopped or
  // failed.
  fields["published"] = false;
  if (!naming.publish) return true;
  const std::string title = naming.title.empty() ? objectName : naming.title;
  const std::string unnamed = "media " + mediaId + " was created at " + servers.community + "media/" + mediaId +
                              " but is not named nor published: ";
  // Why the host stopped the edit, or would stop it at once; empty while it may run.
  const auto stopped = [&]() -> std::string {
    // Cancelling is asked first, so it is the reason given when the deadline has passed too.
    if (KorhostCancellableSection::CancelRequested()) return "its edit was cancelled (Ctrl-C)";
    if (KorhostCancellableSection::DeadlinePassed())
      return "the time of " + deadlineText + " ran out before its edit was done; korhost edit " + mediaId +
             " names and publishes it";
    return "";
  };
  if (const std::string why = stopped(); !why.empty()) {
    KorhostFail(unnamed + why);
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  // Counted before the client exists, so the explanation of a failure can tell this edit's
  // exchanges from earlier ones.
  const size_t mark = journal.Exchanges().size();
  // The flow's sign-in left its cookies in the shared store: this client's sign-in is silent.
  KORLUMQoLoServices client(KORUnicodeString(std::string_view(servers.community)), nullptr);
  const HRESULT edited = client.EditMediaSync(
      KORUnicodeString(std::string_view(community)), KORUnicodeString(std::string_view(mediaId)),
      KORUnicodeString(std::string_view(mediaType)), KORUnicodeString(std::string_view(title)),
      KORUnicodeString(std::string_view(naming.description)), 0, 0);
  // The time is recorded for a failed edit too, but only if the caller keeps phases.
  if (fields.contains("phases")) fields["phases"]["edit_s"] = KorhostSecondsSince(start);
  if (edited < 0) {
    // A stop during the edit makes the request itself fail, so it is asked about again and wins
    // over the server's explanation. An edit that succeeded just as the deadline passed still
    // counts as done.
    const std::string why = stopped();
    KorhostFail(unnamed + (why.empty() ? KorhostExplainRequest(journal, mark, servers, "the edit of media " + mediaId,
                                                               client.GetServerMessage().Utf8())
                                       : why));
    return false;
  }
  fields["title"] = title;
  if (!naming.description.empty()) fields["description"] = naming.description;
  fields["published"] = true;
  journal.Note("media " + mediaId + " named \"" + title + "\" and published");
  return true;
}

std::string KorhostMediaTypeOf(const KorhostServers& servers, const std::string& extension, bool signIn) {
  // Needs the dot and at least one character: ".kvmd" is looked up as "kvmd", while "" and "."
  // answer empty without a request.
  if (extension.size() < 2) return "";
  KORLUMQoLoServices client(KORUnicodeString(std::string_view(servers.community)), nullptr);
  if (signIn && client.Login(1) < 0) return "";
  KORUnicodeString mediaType;
  int maxSize = -1;
  // Compared with S_OK rather than tested for a negative value, so a success code such as S_FALSE
  // also answers empty.
  if (client.GetInfoFromExtension(KORUnicodeString(std::string_view(extension).substr(1)), mediaType, maxSize) != S_OK)
    return "";
  return mediaType.Utf8();
}
