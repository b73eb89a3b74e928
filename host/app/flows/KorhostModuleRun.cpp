/*
 * Runs one command of a named module in the host and reports how it ended. The arguments are
 * parsed first, then a product file is opened and its objects selected if one was given, the
 * module is loaded, and a command header starts the command. The event loop turns until no command
 * is left, after which the notices the frame collected become the result. The exit status is 0 for
 * a clean end, 1 for a failure or an error notice, 2 for bad arguments and 130 for a cancelled
 * run.
 */
#include "host/app/flows/KorhostModuleRun.h"

#include <chrono>
#include <optional>

#include <nlohmann/json.hpp>

#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCommandHeader.h>
#include <LUMPublishCommon/platform/KORDialog.h>

#include "host/app/flows/KorhostDeadline.h"
#include "host/app/flows/KorhostFlows.h"
#include "host/app/flows/KorhostHostSession.h"
#include "host/app/flows/KorhostInterrupt.h"
#include "host/app/flows/KorhostWebCalls.h"
#include "host/app/output/KorhostFrameJournal.h"
#include "host/frame/headers/KORFrmHeaders.h"
#include "host/frame/headers/KORModuleLoader.h"
#include "host/frame/window/KORFrmJournal.h"
#include "host/objectmodel/KORObjectDictionary.h"

namespace {

constexpr const char* kHeader = "KorhostRunHdr";

// The header's arguments from NAME=VALUE texts; null after telling which one is not of that form.
KORAfrCommandHeaderArgs* HeaderArguments(const std::vector<std::string>& texts) {
  // The caller gets the one reference made here and must release it on each of its paths; on a
  // malformed text it is released here instead.
  auto* arguments = new KORAfrCommandHeaderArgs;
  for (const std::string& text : texts) {
    // The first equals sign splits the text: "A=b=c" gives A the value "b=c", and "A=" gives it an
    // empty one. "=x" has no name and is refused like a text without the sign.
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
      KorhostFail("\"" + text + "\" is no command argument: give each as NAME=VALUE (the command reads it by NAME "
                  "with KORAfrGetArguments)");
      arguments->Release();
      return nullptr;
    }
    arguments->Set(KORString(text.substr(0, equals).c_str()),
                   KORBoxingOfKORUnicodeString::Box(KORUnicodeString(std::string_view(text).substr(equals + 1))));
  }
  return arguments;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

// Why the header started nothing: the frame's last error about it.
std::string WhyNotStarted() {
  const auto entries = KORFrmJournal::Entries();
  // Read from the newest entry back, so an older error about the same header does not hide the
  // latest one.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->kind == KORFrmJournal::Kind::Error && it->subject == kHeader) return it->text;
  return "the frame gave no reason";
}

}  // namespace

int KorhostRunModuleCommand(KorhostJournal& journal, const KorhostRunChoice& choice, const KorhostResults& results) {
  // Checked before anything is loaded, because without a product file there is no session to
  // select in.
  if (!choice.select.empty() && choice.productFile.empty()) {
    KorhostFail("--select needs --product: the objects are selected in the product file it opens");
    return 2;
  }
  KORAfrCommandHeaderArgs* arguments = HeaderArguments(choice.arguments);
  if (!arguments) return 2;
  // Ctrl-C and the deadline stop the host's long steps (transfers, the export) the command runs.
  KorhostCancellableSection cancellable;
  const KorhostDeadline deadline(choice.timeoutSeconds);
  // The time limit is set twice: the deadline object bounds the event loop below, while this one
  // stops long steps inside the host that do not return to the loop.
  KorhostCancellableSection::SetDeadline(std::chrono::steady_clock::now() +
                                         std::chrono::seconds(choice.timeoutSeconds));
  // Made before the session and the command so that it is there for the dialogs they raise; its
  // list is read after the command has ended.
  KorhostFrameJournal frame(journal);
  // Declared after the cancellable section and the frame journal, so it is destroyed before them:
  // its closing, which turns the event loop once more, still runs with the signal handlers in
  // place. It stays empty without a product file.
  std::optional<KorhostHostSession> session;
  if (!choice.productFile.empty()) {
    session.emplace();
    if (!session->Open(journal, choice.productFile) || !session->Select(journal, choice.select)) {
      arguments->Release();
      return 1;
    }
  }

  std::string message;
  if (KORModuleLoader::Load(choice.module, message) < 0) {
    arguments->Release();
    KorhostFail("cannot load the module " + choice.module + ": " + message + " (KOR_MODULE_PATH names the folders " +
                "searched: " + Joined(KORModuleLoader::ModulePath()) + ")");
    return 1;
  }
  journal.Note("module " + choice.module + " loaded from " + KORModuleLoader::PathOf(choice.module));
  // Looked up before a header is made, so a misspelled name is answered with the names the
  // dictionary does hold.
  if (!KORObjectDictionary::FindFactory(choice.command)) {
    arguments->Release();
    KorhostFail("no command named \"" + choice.command + "\" is in the host's dictionary (it holds " +
                Joined(KORObjectDictionary::FactoryNames()) + "); a module enters its command's factory as it is " +
                "loaded, with KORFillDictionary(NAME, factory)");
    return 1;
  }

  KORCommandHeader* header = CreateCmdHdrArgs(kHeader, choice.module.c_str(), choice.command.c_str(), arguments, "",
                                              "", 1);
  // Released whether or not the header was made, so no return below has to do it.
  arguments->Release();
  if (!header || !KORFrmHeaders::Start(header)) {
    KorhostFail("the command " + choice.command + " of " + choice.module + " did not start: " + WhyNotStarted());
    return 1;
  }
  journal.Note("command " + choice.command + " started");
  if (!KorhostRunLoopUntil(KorhostNoCommandLeft, deadline)) {
    // The loop answers false both for a stop request and for the deadline, so the request is asked
    // about to tell them apart. 130 is the shell's usual status for Ctrl-C, 128 plus signal number
    // 2.
    if (KorhostCancellableSection::CancelRequested()) {
      KorhostFail("the command " + choice.command + " was stopped (Ctrl-C)");
      return 130;
    }
    KorhostFail("the command " + choice.command + " did not end within " + deadline.Text());
    return 1;
  }
  // The command ended in time, so the limit must no longer stop host steps during the reporting
  // and the closing of the session.
  KorhostCancellableSection::ClearDeadline();

  nlohmann::json notices = nlohmann::json::array();
  bool error = false;
  for (const KORFrmJournal::Entry& dialog : frame.dialogs) {
    // The style is a set of flags, so the error bit is masked out rather than compared with the
    // whole value.
    const bool isError = (dialog.style & KORDlgNfyError) != 0;
    // One error notice marks the whole run: an error followed by an information notice still gives
    // status 1.
    error = error || isError;
    notices.push_back({{"name", dialog.subject}, {"title", dialog.title}, {"text", dialog.text},
                       {"kind", isError ? "error" : "information"}});
  }
  const std::string ended = "command " + choice.command + " of module " + choice.module + " ended";
  // A command that ended with an error notice is still added to the results; the early returns
  // above add none.
  results.Add({{"module", choice.module},
               {"module_file", KORModuleLoader::PathOf(choice.module)},
               {"command", choice.command},
               {"notices", notices},
               {"error_notice", error}},
              ended + (error ? " after an error notice\n" : "\n"));
  return error ? 1 : 0;
}
