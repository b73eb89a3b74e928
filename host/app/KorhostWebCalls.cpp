/*
 * Carries out korhost's login, types, upload and edit commands, each with a KORLUMQoLoServices
 * client of its own. LogIn comes before any other web-service call, and each command returns an
 * exit status: 0 for success, 1 for failure, and 130 for an upload cancelled during the transfer.
 * Types, upload and edit note how many exchanges the journal holds before their requests, and pass
 * that mark to KorhostExplainRequest so that a failure is explained from their own requests rather
 * than the login's. Results go to the stream the caller gives; failures go through KorhostFail to
 * standard error.
 */
#include "host/app/KorhostWebCalls.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

#include <LUMPublishCommon/webclient/KORLUMQoLoServices.h>

#include "host/app/KorhostInterrupt.h"
#include "host/app/KorhostPrintable.h"
#include "host/app/KorhostProgress.h"

namespace {

KORUnicodeString Text(const std::string& s) { return KORUnicodeString(std::string_view(s)); }

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Widens by bytes and never cuts: at width 6 "stl" gets three spaces, while a longer text is
// returned unchanged and pushes its column to the right.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// A negative limit means that there is none; 0 is a real limit.
std::string LimitText(int maxSize) {
  return maxSize < 0 ? "no size limit" : "up to " + KorhostSize(static_cast<double>(maxSize));
}

// Logs in through the CAS server (the host's logon panel takes the credentials from its
// source); answers false after explaining why not.
bool LogIn(KORLUMQoLoServices& client, KorhostJournal& journal, const KorhostServers& servers) {
  journal.Note("logging in to " + servers.community + " through the CAS server " + servers.cas);
  if (client.Login(1) >= 0) {
    journal.Note("logged in");
    return true;
  }
  KorhostFail(KorhostExplainLogin(journal, servers));
  return false;
}

}  // namespace

// Only prints; the caller still has to return the failing status itself.
void KorhostFail(const std::string& sentence) {
  KorhostPrintLine(stderr, "korhost: error: " + sentence);
}

int KorhostRunLogin(KorhostJournal& journal, const KorhostServers& servers, std::FILE* results) {
  KORLUMQoLoServices client(Text(servers.community), nullptr);
  if (!LogIn(client, journal, servers)) return 1;
  KorhostPrintLine(results, "logged in to " + servers.community);
  return 0;
}

int KorhostRunTypes(KorhostJournal& journal, const KorhostServers& servers, const std::vector<std::string>& extensions,
                    std::FILE* results) {
  KORLUMQoLoServices client(Text(servers.community), nullptr);
  if (!LogIn(client, journal, servers)) return 1;
  const size_t mark = journal.Exchanges().size();

  // With extensions given, each is looked up in turn. One refused extension does not stop the
  // others but makes the status 1; a failed request ends the command at once.
  if (!extensions.empty()) {
    int refused = 0;
    for (const std::string& given : extensions) {
      // One leading dot and the case do not matter: ".STL" is looked up as "stl".
      const std::string extension = Lower(given.starts_with('.') ? given.substr(1) : given);
      KORUnicodeString mediaType;
      int maxSize = -1;
      const HRESULT hr = client.GetInfoFromExtension(Text(extension), mediaType, maxSize);
      if (hr < 0) {
        KorhostFail(KorhostExplainRequest(journal, mark, servers, "the list of accepted types", ""));
        return 1;
      }
      // The answer has three cases: negative is a failed request, S_OK an accepted extension, and
      // any other success code an extension the server does not take.
      if (hr == S_OK) {
        KorhostPrintLine(results, Padded(extension, 6) + " " + mediaType.Utf8() + ", " + LimitText(maxSize));
      } else {
        KorhostPrintLine(results, Padded(extension, 6) + " not accepted by this server");
        ++refused;
      }
    }
    return refused == 0 ? 0 : 1;
  }

  KORListValKORUnicodeString all;
  if (client.GetSupportedExtensions(all) < 0) {
    KorhostFail(KorhostExplainRequest(journal, mark, servers, "the list of accepted types", ""));
    return 1;
  }
  // One line per media type, in the server's order, with its extensions and limit.
  struct Row {
    std::string extensions;
    int maxSize = -1;
  };
  // A vector of pairs instead of a map, because a map would sort the media types and lose the
  // order in which the server named them.
  std::vector<std::pair<std::string, Row>> rows;
  for (const KORUnicodeString& extension : all) {
    KORUnicodeString mediaType;
    int maxSize = -1;
    if (client.GetInfoFromExtension(extension, mediaType, maxSize) != S_OK) continue;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == mediaType.Utf8(); });
    // Inserting may move the vector's storage, so the iterator is taken anew from insert(). The
    // row's limit is that of the first extension seen for its media type.
    if (row == rows.end()) row = rows.insert(rows.end(), {mediaType.Utf8(), Row{"", maxSize}});
    if (!row->second.extensions.empty()) row->second.extensions += ", ";
    row->second.extensions += extension.Utf8();
  }
  if (rows.empty()) KorhostPrintLine(results, "the server accepts no file types");
  for (const auto& [type, row] : rows)
    KorhostPrintLine(results, Padded(type, 10) + " " + LimitText(row.maxSize) + " (" + row.extensions + ")");
  return 0;
}

int KorhostRunUpload(KorhostJournal& journal, const KorhostServers& servers, const KorhostUploadChoice& choice,
                     bool quiet, std::FILE* results) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file(choice.file);
  // The overloads with an error code are used so that an unreadable path leads to a message and
  // status 1 instead of an exception.
  if (!fs::is_regular_file(file, ec)) {
    KorhostFail("cannot read " + choice.file + (fs::exists(file, ec) ? ": it is not a file" : ": no such file"));
    return 1;
  }
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    KorhostFail("cannot read " + choice.file + ": " + ec.message());
    return 1;
  }
  // The text after the last dot, without the dot, in lower case: "Bracket.STL" gives "stl". A name
  // without a dot, or one that ends in a dot, gives the empty string and is refused below, before
  // any login.
  const std::string extension = Lower(file.extension().string().empty() ? "" : file.extension().string().substr(1));
  if (extension.empty()) {
    KorhostFail(choice.file + " has no file extension; the server decides by extension what it accepts");
    return 1;
  }

  KORLUMQoLoServices client(Text(servers.community), nullptr);
  if (!LogIn(client, journal, servers)) return 1;

  // The server's own limits, checked before a byte of the file goes out.
  size_t mark = journal.Exchanges().size();
  KORUnicodeString mediaType;
  int maxSize = -1;
  const HRESULT known = client.GetInfoFromExtension(Text(extension), mediaType, maxSize);
  if (known < 0) {
    KorhostFail(KorhostExplainRequest(journal, mark, servers, "the list of accepted types", ""));
    return 1;
  }
  if (known == S_FALSE) {
    KorhostFail("the server does not accept ." + extension + " files (korhost types lists what it accepts)");
    return 1;
  }
  // A negative maxSize means no limit. A file of exactly maxSize bytes still passes.
  if (maxSize >= 0 && size > static_cast<std::uintmax_t>(maxSize)) {
    KorhostFail("the server accepts " + extension + " files up to " + KorhostSize(maxSize) + "; this one is " +
                KorhostSize(static_cast<double>(size)));
    return 1;
  }

  const std::string title = choice.title.empty() ? file.filename().string() : choice.title;
  journal.Note("uploading " + choice.file + " (" + KorhostSize(static_cast<double>(size)) + ", " + mediaType.Utf8() +
               ") to community " + choice.community);
  // The mark moves past the type lookup, so LastFailed and KorhostExplainRequest below look at the
  // upload's own exchanges.
  mark = journal.Exchanges().size();
  KORUnicodeString mediaId;
  KORUnicodeString answeredType;
  KORUnicodeString message;
  HRESULT uploaded = E_FAIL;
  {
    // Both objects live for the transfer alone: the section lets Ctrl-C cancel it and the progress
    // line is shown meanwhile. The block ends before any message is printed, so both are gone by
    // then.
    KorhostCancellableSection cancellable;
    KorhostProgress progress(stderr, quiet);
    uploaded = client.AddMediaSync(Text(choice.community), Text(file.string()), Text(title), Text(choice.description),
                                   Text(choice.contentType), mediaId, answeredType, message);
  }
  // A success code without a media id counts as a failure too, since there would be nothing to
  // report or link to.
  if (uploaded < 0 || mediaId.IsEmpty()) {
    const auto failed = journal.LastFailed(mark);
    KorhostFail(KorhostExplainRequest(journal, mark, servers, "the upload", message.Utf8()));
    // 130 is the shell's usual status for a command ended by Ctrl-C: 128 plus signal number 2.
    return failed && failed->error == "cancelled" ? 130 : 1;
  }
  if (!KorhostIsMediaId(mediaId.Utf8())) {
    KorhostFail(KorhostUnlikeMediaId(mediaId.Utf8()));
    return 1;
  }
  // The parts are joined as they are, so servers.community has to end in a slash.
  const std::string address = servers.community + "media/" + mediaId.Utf8();
  journal.Note("media " + mediaId.Utf8() + " created" + (answeredType.IsEmpty() ? "" : " as " + answeredType.Utf8()) +
               ", at " + address);
  KorhostPrintLine(results, "media id: " + mediaId.Utf8());
  KorhostPrintLine(results, "media address: " + address);
  return 0;
}

int KorhostRunEdit(KorhostJournal& journal, const KorhostServers& servers, const KorhostEditChoice& choice,
                   std::FILE* results) {
  KORLUMQoLoServices client(Text(servers.community), nullptr);
  if (!LogIn(client, journal, servers)) return 1;
  const size_t mark = journal.Exchanges().size();
  // Type, title and description go out together as they stand in `choice`; an empty title or
  // description is sent as empty, not left out.
  const HRESULT edited = client.EditMediaSync(Text(choice.community), Text(choice.mediaId), Text(choice.mediaType),
                                              Text(choice.title), Text(choice.description), 0, 0);
  if (edited < 0) {
    KorhostFail(KorhostExplainRequest(journal, mark, servers, "the edit of media " + choice.mediaId, ""));
    return 1;
  }
  KorhostPrintLine(results, "media " + choice.mediaId + " edited and published: " + servers.community + "media/" +
                                choice.mediaId);
  return 0;
}
