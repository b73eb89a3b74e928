#include "host/app/flows/KorhostWebCalls.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

#include <LUMPublishCommon/webclient/KORLUMQoLoServices.h>

#include "host/app/files/KorhostFolders.h"
#include "host/app/flows/KorhostInterrupt.h"
#include "host/app/flows/KorhostOpen.h"
#include "host/app/flows/KorhostSignIn.h"
#include "host/app/output/KorhostPrintable.h"
#include "host/app/output/KorhostProgress.h"

namespace {

KORUnicodeString Text(const std::string& s) { return KORUnicodeString(std::string_view(s)); }

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string LimitText(int maxSize) {
  return maxSize < 0 ? "no size limit" : "up to " + KorhostLimitSize(maxSize);
}

// Logs in through the CAS server (the host's logon panel takes the credentials from its
// source); answers false after explaining why not.
bool LogIn(KORLUMQoLoServices& client, KorhostJournal& journal, const KorhostServers& servers) {
  journal.Detail("logging in to " + servers.community + " through the CAS server " + servers.cas);
  if (client.Login(1) >= 0) return true;
  KorhostFail(KorhostExplainLogin(journal, servers));
  return false;
}

std::string& LastFailure() {
  static std::string sentence;
  return sentence;
}

}  // namespace

void KorhostFail(const std::string& sentence) {
  LastFailure() = sentence;
  KorhostProgress::EndOpenLine(stderr);
  KorhostPrintLine(stderr, "korhost: error: " + sentence);
}

const std::string& KorhostLastFailure() { return LastFailure(); }

double KorhostSeconds(std::chrono::steady_clock::duration span) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()) / 1000.0;
}

double KorhostSecondsSince(std::chrono::steady_clock::time_point start) {
  return KorhostSeconds(std::chrono::steady_clock::now() - start);
}

int KorhostRunLogin(KorhostJournal& journal, const KorhostServers& servers, KorhostSignIn& signIn,
                    const KorhostResults& results) {
  KORLUMQoLoServices client(Text(servers.community), nullptr);
  if (!LogIn(client, journal, servers)) return 1;
  std::string problem;
  const std::optional<KorhostKeptSignIn> kept = signIn.Keep(problem);
  nlohmann::json fields = {{"signed_in", true}, {"community_server", servers.community}, {"cas_server", servers.cas}};
  fields["kept"] = kept ? nlohmann::json(KorhostKeptSignIns::File().string()) : nlohmann::json(false);
  if (kept) {
    if (!kept->user.empty()) fields["user"] = kept->user;
    journal.Note("the sign-in is kept in " + KorhostShownPath(KorhostKeptSignIns::File()) +
                 " (only you can read it) until korhost logout");
  } else if (problem.find("not kept:") != std::string::npos) {
    KorhostFail(problem);
    return 1;
  } else {
    journal.Note(problem);
  }
  results.Add(fields, "logged in to " + servers.community + "\n");
  return 0;
}

int KorhostRunTypes(KorhostJournal& journal, const KorhostServers& servers, const std::vector<std::string>& extensions,
                    const KorhostResults& results) {
  KORLUMQoLoServices client(Text(servers.community), nullptr);
  if (!LogIn(client, journal, servers)) return 1;
  const size_t mark = journal.Exchanges().size();

  if (!extensions.empty()) {
    int refused = 0;
    for (const std::string& given : extensions) {
      const std::string extension = Lower(given.starts_with('.') ? given.substr(1) : given);
      KORUnicodeString mediaType;
      int maxSize = -1;
      const HRESULT hr = client.GetInfoFromExtension(Text(extension), mediaType, maxSize);
      if (hr < 0) {
        KorhostFail(KorhostExplainRequest(journal, mark, servers, "the list of accepted types", ""));
        return 1;
      }
      if (hr == S_OK) {
        const std::string line = KorhostPadded(extension, 6) + " " + mediaType.Utf8() + ", " + LimitText(maxSize) + "\n";
        results.Add({{"extension", extension}, {"accepted", true}, {"type", mediaType.Utf8()},
                     {"max_bytes", maxSize < 0 ? nlohmann::json() : nlohmann::json(maxSize)}},
                    line);
      } else {
        const std::string line = KorhostPadded(extension, 6) + " not accepted by this server\n";
        results.Add({{"extension", extension}, {"accepted", false}}, line);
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
  std::vector<std::pair<std::string, Row>> rows;
  for (const KORUnicodeString& extension : all) {
    KORUnicodeString mediaType;
    int maxSize = -1;
    if (client.GetInfoFromExtension(extension, mediaType, maxSize) != S_OK) continue;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == mediaType.Utf8(); });
    if (row == rows.end()) row = rows.insert(rows.end(), {mediaType.Utf8(), Row{"", maxSize}});
    if (!row->second.extensions.empty()) row->second.extensions += ", ";
    row->second.extensions += extension.Utf8();
  }
  if (rows.empty() && !results.Json()) results.Add({}, "the server accepts no file types\n");
  for (const auto& [type, row] : rows) {
    nlohmann::json names = nlohmann::json::array();
    for (size_t start = 0; start < row.extensions.size();) {
      const size_t end = std::min(row.extensions.find(", ", start), row.extensions.size());
      names.push_back(row.extensions.substr(start, end - start));
      start = end + 2;
    }
    const std::string line = KorhostPadded(type, 10) + " " + LimitText(row.maxSize) + " (" + row.extensions + ")\n";
    results.Add({{"type", type}, {"max_bytes", row.maxSize < 0 ? nlohmann::json() : nlohmann::json(row.maxSize)},
                 {"extensions", names}},
                line);
  }
  return 0;
}

int KorhostRunUpload(KorhostJournal& journal, const KorhostServers& servers, const KorhostUploadChoice& choice,
                     const KorhostResults& results) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file(choice.file);
  if (!fs::is_regular_file(file, ec)) {
    KorhostFail("cannot read " + choice.file + (fs::exists(file, ec) ? ": it is not a file" : ": no such file"));
    return 1;
  }
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    KorhostFail("cannot read " + choice.file + ": " + ec.message());
    return 1;
  }
  const std::string extension = Lower(file.extension().string().empty() ? "" : file.extension().string().substr(1));
  if (extension.empty()) {
    KorhostFail(choice.file + " has no file extension; the server decides by extension what it accepts");
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  KORLUMQoLoServices client(Text(servers.community), nullptr);
  if (!LogIn(client, journal, servers)) return 1;
  const double signIn = KorhostSecondsSince(start);

  // The server's own limits, checked before a byte of the file goes out.
  const auto checkStart = std::chrono::steady_clock::now();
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
  if (maxSize >= 0 && size > static_cast<std::uintmax_t>(maxSize)) {
    KorhostFail("the server accepts " + extension + " files up to " + KorhostLimitSize(maxSize) + "; this one is " +
                KorhostSize(static_cast<double>(size)));
    return 1;
  }

  const double check = KorhostSecondsSince(checkStart);

  const std::string title = choice.title.empty() ? file.filename().string() : choice.title;
  nlohmann::json fields = {{"community", choice.community}, {"content_type", mediaType.Utf8()},
                           {"bytes", size}, {"file", choice.file}, {"title", title}};
  const std::string what = choice.file + " (" + KorhostSize(static_cast<double>(size)) + ", " + mediaType.Utf8() +
                           ") to community " + choice.community + " of " + servers.community;
  if (choice.dryRun) {
    fields["dry_run"] = true;
    fields["server"] = servers.community;
    fields["phases"] = {{"sign_in_s", signIn}, {"check_s", check}};
    results.Add(fields, "dry run: would upload " + what + "; nothing was sent\n");
    return 0;
  }
  journal.Note("uploading " + what);
  mark = journal.Exchanges().size();
  KORUnicodeString mediaId;
  KORUnicodeString answeredType;
  KORUnicodeString message;
  HRESULT uploaded = E_FAIL;
  const auto uploadStart = std::chrono::steady_clock::now();
  {
    KorhostCancellableSection cancellable;
    KorhostProgress progress(stderr, journal.Verbosity() != KorhostVerbosity::Quiet);
    uploaded = client.AddMediaSync(Text(choice.community), Text(file.string()), Text(title), Text(choice.description),
                                   Text(choice.contentType), mediaId, answeredType, message);
  }
  if (uploaded < 0 || mediaId.IsEmpty()) {
    const auto failed = journal.LastFailed(mark);
    KorhostFail(KorhostExplainRequest(journal, mark, servers, "the upload", message.Utf8()));
    return failed && failed->error == "cancelled" ? 130 : 1;
  }
  if (!KorhostIsMediaId(mediaId.Utf8())) {
    KorhostFail(KorhostUnlikeMediaId(mediaId.Utf8()));
    return 1;
  }
  const double upload = KorhostSecondsSince(uploadStart);
  const std::string address = servers.community + "media/" + mediaId.Utf8();
  journal.Detail("media " + mediaId.Utf8() + " created" + (answeredType.IsEmpty() ? "" : " as " + answeredType.Utf8()) +
                 ", at " + address);
  fields["media_id"] = mediaId.Utf8();
  fields["address"] = address;
  if (!answeredType.IsEmpty()) fields["content_type"] = answeredType.Utf8();
  fields["phases"] = {{"sign_in_s", signIn}, {"check_s", check}, {"upload_s", upload}};
  results.Add(fields, "media id: " + mediaId.Utf8() + "\nmedia address: " + address + "\n");
  if (choice.open) KorhostOpenInBrowser(journal, address);
  return 0;
}

int KorhostRunEdit(KorhostJournal& journal, const KorhostServers& servers, const KorhostEditChoice& choice,
                   const KorhostResults& results) {
  KORLUMQoLoServices client(Text(servers.community), nullptr);
  if (!LogIn(client, journal, servers)) return 1;
  const size_t mark = journal.Exchanges().size();
  const HRESULT edited = client.EditMediaSync(Text(choice.community), Text(choice.mediaId), Text(choice.mediaType),
                                              Text(choice.title), Text(choice.description), 0, 0);
  if (edited < 0) {
    KorhostFail(KorhostExplainRequest(journal, mark, servers, "the edit of media " + choice.mediaId,
                                      client.GetServerMessage().Utf8()));
    return 1;
  }
  const std::string address = servers.community + "media/" + choice.mediaId;
  results.Add({{"media_id", choice.mediaId}, {"address", address}, {"community", choice.community},
               {"content_type", choice.mediaType}, {"title", choice.title}, {"published", true}},
              "media " + choice.mediaId + " edited and published: " + address + "\n");
  if (choice.open) KorhostOpenInBrowser(journal, address);
  return 0;
}
