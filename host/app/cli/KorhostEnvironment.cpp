/*
 * Holds the table of environment variables that korhost's help and manual print, and lays it out
 * as help text. KorhostVariables builds the table once, KorhostVariablesOf picks the rows of a
 * command and KorhostEnvironmentHelp sets these in two columns. The count in a command's help and
 * the manual's ENVIRONMENT section come from the same rows, so a changed row shows in all of them.
 * Nothing here reads a variable: the rows only describe.
 */
#include "host/app/cli/KorhostEnvironment.h"

#include <algorithm>

#include "host/app/cli/KorhostTextWrap.h"

namespace {

// The commands that talk to a server, and those that load the module and a product file.
#define KORHOST_WEB "login", "types", "upload", "edit", "share", "publish", "run"
// Macros, because a row's braces need the names themselves: {KORHOST_WEB} becomes seven string
// literals. share, publish and run stand in both lists. A command left out of a list silently
// loses those rows in its help.
#define KORHOST_MODULE "share", "publish", "objects", "run"

}  // namespace

// Built on the first call and not changed after it, so pointers to its rows stay valid while
// korhost runs. The order of the rows is the order they are printed in. Names in one row share one
// meaning, and its defaults follow the order in which the meaning tells them: 10 to connect, 1024
// and 30 for the slow transfer, 120 for the request. The defaults are words for the reader, so one
// that changes where it is used must be changed here too.
const std::vector<KorhostVariable>& KorhostVariables() {
  static const std::vector<KorhostVariable> variables = {
      {{"TQOLOER_URL"}, "community server address (--server sets it)", {KORHOST_WEB}},
      {{"TQOLOER_FORCED_URL"},
       "community server address that takes the place of TQOLOER_URL and --server when it is not empty",
       {KORHOST_WEB}},
      {{"TQOLOER_CAS_URL"},
       "CAS login server address (--cas sets it); unset, korhost takes the one the community server sends its "
       "logins to, on another host than the community's only when you say yes on the terminal",
       {KORHOST_WEB}},
      {{"KOR_LOGON_USER", "KOR_LOGON_PASSWORD"},
       "user name and password of the CAS logon (--password-stdin reads the password instead); without them "
       "korhost asks on the terminal, the password without echo",
       {KORHOST_WEB}},
      {{"KOR_LOGON_PROMPT"}, "0: never ask on the terminal", {KORHOST_WEB}},
      {{"KOR_HTTP_CONNECT_TIMEOUT", "KOR_HTTP_LOW_SPEED_LIMIT", "KOR_HTTP_LOW_SPEED_TIME", "KOR_HTTP_TIMEOUT"},
       "seconds to connect (10); a transfer slower than LIMIT bytes per second for TIME seconds fails (1024, "
       "30); seconds a request may take, 0 for none (120)",
       {KORHOST_WEB}},
      {{"KOR_HTTP_MIN_UPLOAD_RATE"},
       "slowest upload in bytes per second that a request body is given time for (32768)",
       {KORHOST_WEB}},
      {{"KOR_HTTP_MAX_REDIRECTS", "KOR_HTTP_MAX_RESPONSE_BYTES"},
       "redirects followed (10) and largest response body in bytes (1073741824)",
       {KORHOST_WEB}},
      {{"KOR_HTTP_CA_FILE"}, "trusted CA certificates (PEM); TLS verification is always on", {KORHOST_WEB}},
      {{"http_proxy", "https_proxy", "no_proxy", "NO_PROXY"},
       "proxies; loopback addresses never go through one",
       {KORHOST_WEB}},
      {{"KOR_MODULE_PATH"},
       "folders the modules are loaded from, separated by ':' (default: the folder of the host library)",
       {KORHOST_MODULE}},
      {{"KOR_RESOURCES"}, "folder of message catalogs and component description files", {KORHOST_MODULE}},
      {{"KOR_IMPORT_TIMEOUT"},
       "seconds a CAD or mesh file may take to be read and meshed before korhost stops its importer (600)",
       {KORHOST_MODULE}},
      {{"KOR_IMPORT_STALL_TIMEOUT"},
       "seconds korhost's importer may go without progress before it is taken to be stuck and stopped (default: "
       "20, and 1 more for every 4 MB of the file; for 3MF 1 more for every 0.5 MB)",
       {KORHOST_MODULE}},
      {{"KOR_IMPORTER"},
       "the importer korhost runs for a CAD or mesh file, in a process of its own (default: korimport beside "
       "korhost)",
       {KORHOST_MODULE}},
      {{"_QOLO_ACTIVATE_NEW_UI"},
       "0, FALSE or NO: the share panel off and the classic publish command on (publish sets 0 for itself)",
       {"share", "objects"}},
      {{"KOR_URL_VIEWER"}, "kind of the share panel's viewer (korhost's default: chromium)", {"share"}},
      {{"KOR_CHROMIUM"},
       "the chromium program of the share panel (default on the PATH: chromium-headless-shell for a headless "
       "share when installed, else and for --show chromium)",
       {"share"}},
      {{"PATH", "TMPDIR"}, "where chromium is found; where its temporary profile goes", {"share"}},
      {{"KOR_BROWSER_USER"},
       "account the browser runs as, with its sandbox, when korhost runs as root (default: a user id of its own, "
       "taken for the run from 2063597568-2063663103, that no account and no other process has)",
       {"share"}},
      {{"KOR_BROWSER_ALLOW_ROOT_WITHOUT_SANDBOX"},
       "1: as root, when no such user can be had, run the browser without its sandbox",
       {"share"}},
      {{"TQOLOER_OTHER_URLS"},
       "further community servers the share page may send to, separated by spaces",
       {"share"}},
      {{"QOLO_INTERNAL_SHARE_URL"},
       "share page address used as it is instead of the one built from the server address",
       {"share"}},
      {{"KORCEF_AUTOLOGIN"},
       "set to 1 by the module before it makes the share panel, for the panel's viewer; korhost's viewers only note it",
       {"share"}},
      {{"KORTemp"},
       "folder of the exported and downloaded files, where they stay (default: a folder of korhost's own, removed at its "
       "end)",
       {"share", "publish"}},
      {{"PUBLISH_TO_QOLO_COMPRESSION"}, "simplification before an export, 0 to 3 (default 2)", {"share", "publish"}},
      {{"ODT_DONT_OPEN_URL"},
       "set: products of the provider TST are simplified too, and publish keeps its exported files",
       {"share", "publish"}},
      {{"QOLOER_COMMUNITY_ID"},
       "community of the classic publication (publish --community sets it), and the community of share, upload and "
       "edit when --community is not given",
       {"share", "publish", "upload", "edit"}},
      {{"KORHOST_PROFILE"}, "the profile of the config file to take settings from (--profile wins over it)", {}},
      {{"XDG_CONFIG_HOME", "XDG_STATE_HOME", "HOME"},
       "where the config file (korhost/config.toml) and the kept sign-in (korhost/sign-in.json) are; unset: "
       "~/.config and ~/.local/state",
       {}},
      {{"DISPLAY", "WAYLAND_DISPLAY"}, "a display for --open to show the media page on (through xdg-open)",
       {"share", "upload", "edit"}},
      {{"KOR_TRACE"},
       "trace channels to write, by name separated by commas, or all (KORLUMQoloTrace: what the web-service "
       "client sends and gets back, the token masked)",
       {}},
  };
  return variables;
}

// The rows come back in table order as pointers into the static table, so the caller has nothing
// to free. Names are compared as text, since one side is a std::string. A command that no row
// names still gets the rows with an empty list: for config these are three rows with five
// variables, KORHOST_PROFILE, the two XDG folders with HOME, and KOR_TRACE.
std::vector<const KorhostVariable*> KorhostVariablesOf(const std::string& command) {
  std::vector<const KorhostVariable*> of;
  for (const KorhostVariable& v : KorhostVariables())
    if (command.empty() || v.commands.empty() ||
        std::find(v.commands.begin(), v.commands.end(), command) != v.commands.end())
      of.push_back(&v);
  return of;
}

std::string KorhostEnvironmentHelp(const std::string& command) {
  // The same value as the column in KorhostHelpFormatter.cpp, so both lists line up; they are
  // separate constants and have to be changed together.
  constexpr size_t kColumn = 30;
  std::string out = "Environment:\n";
  for (const KorhostVariable* v : KorhostVariablesOf(command)) {
    std::string names;
    for (const char* name : v->names) names += (names.empty() ? "" : ", ") + std::string(name);
    std::string line = "  " + names;
    // At least two blanks must stay before the meaning, so 28 characters is the most a line of
    // names may have. "  TQOLOER_URL" has 13 and gets 17 blanks; the row of KOR_LOGON_USER and
    // KOR_LOGON_PASSWORD has 36, and its meaning starts on the next line, indented by the same 30.
    if (line.size() + 2 > kColumn) line += "\n" + std::string(kColumn, ' ');
    else line += std::string(kColumn - line.size(), ' ');
    out += line + KorhostWrap(v->meaning, kColumn, 100) + "\n";
  }
  return out;
}
