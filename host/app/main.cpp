// korhost: the stand-in host a person runs against a community server.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/app/flows/KorhostCasDiscovery.h"
#include "host/app/cli/KorhostClosest.h"
#include "host/app/output/KorhostExplain.h"
#include "host/app/cli/KorhostFreeMemoryAfterExit.h"
#include "host/app/flows/KorhostFlows.h"
#include "host/app/cli/KorhostHelpFormatter.h"
#include "host/app/output/KorhostJournal.h"
#include "host/app/output/KorhostResults.h"
#include "host/app/flows/KorhostWebCalls.h"
#include "host/frame/editor/KORFrmAccuracyControls.h"
#include "host/web/KORLogonCredentials.h"

#ifndef KORHOST_VERSION
#define KORHOST_VERSION "0"
#endif

namespace {

struct GlobalChoice {
  std::string server;
  std::string cas;
  bool quiet = false;
  bool verbose = false;
  bool json = false;
  bool passwordStdin = false;
};

void SetFromOption(const char* name, const std::string& value) {
  if (!value.empty()) setenv(name, value.c_str(), 1);
}

std::vector<std::string> NamesOf(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The sentence for a command line korhost cannot read: CLI11's words, and for a word it does not
// know the names nearest to it.
std::string ExplainParseError(const CLI::ParseError& e, CLI::App& app) {
  std::string sentence = e.what();
  const CLI::App* command = nullptr;
  for (const CLI::App* sub : app.get_subcommands()) if (sub->parsed()) command = sub;
  std::vector<std::string> extras = app.remaining();
  if (command) {
    const auto more = command->remaining();
    extras.insert(extras.begin(), more.begin(), more.end());
  }
  if (extras.empty()) return sentence;
  std::string word = extras.front();
  if (word.starts_with("-")) {
    word = word.substr(0, word.find('='));
    std::vector<std::string> names = NamesOf(app);
    if (command) {
      const auto own = NamesOf(*command);
      names.insert(names.begin(), own.begin(), own.end());
    }
    sentence = "korhost" + (command ? " " + command->get_name() : std::string()) + " has no option " + word;
    if (const std::string near = KorhostDidYouMean(word, names); !near.empty()) sentence += "; " + near;
    return sentence;
  }
  if (!command) {
    std::vector<std::string> names;
    for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
    sentence = "korhost has no command \"" + word + "\"";
    if (const std::string near = KorhostDidYouMean(word, names); !near.empty()) sentence += "; " + near;
    return sentence;
  }
  return sentence;
}

// `korhost` alone: what it does and its commands.
std::string CommandList(CLI::App& app) {
  std::string text = app.get_description() + "\nUsage: korhost COMMAND [OPTIONS]\n\nCommands:\n";
  for (const CLI::App* sub : app.get_subcommands({})) {
    std::string name = "  " + sub->get_name();
    name.resize(12, ' ');
    text += name + sub->get_description() + "\n";
  }
  return text + "\nkorhost COMMAND --help tells a command's options and variables; korhost --help all of them.\n";
}

constexpr const char* kProductFileHelp =
    "the file to open: a product file (JSON), or a CAD or mesh file (STEP, IGES, B-rep, STL, OBJ, glTF, glb, PLY, "
    "3MF), told by its content";

bool ReadPasswordFromStdin(std::string& password) {
  if (!std::getline(std::cin, password)) return false;
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return !password.empty();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"korhost: the host application of the LUMPublishCommon module. share and publish load the\n"
               "module, open a product file, select objects by name, show the menu the module fills and run\n"
               "its command as a person does; login, types, upload and edit make one web-service call each.\n"};
  app.name("korhost");
  app.formatter(std::make_shared<KorhostHelpFormatter>());
  // Global options may follow the command too: what a command does not know goes to korhost.
  app.fallthrough();
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("korhost ") + KORHOST_VERSION);
  GlobalChoice global;
  app.add_option("--server", global.server, "community server address (default: TQOLOER_URL)")
      ->group(KorhostHelpFormatter::kGlobalGroup);
  app.add_option("--cas", global.cas, "CAS login server address (default: TQOLOER_CAS_URL, else found from the "
                                      "community server's redirect)")
      ->group(KorhostHelpFormatter::kGlobalGroup);
  app.add_flag("--password-stdin", global.passwordStdin,
               "read the CAS password from the first line of standard input (in place of KOR_LOGON_PASSWORD)")
      ->group(KorhostHelpFormatter::kGlobalGroup);
  app.add_flag("--json", global.json, "results as JSON, one object per line on standard output")
      ->group(KorhostHelpFormatter::kGlobalGroup);
  app.add_flag("-q,--quiet", global.quiet, "print no journal, only results and failures (wins over -v)")
      ->group(KorhostHelpFormatter::kGlobalGroup);
  app.add_flag("-v,--verbose", global.verbose, "print the whole journal: requests, menus, host internals")
      ->group(KorhostHelpFormatter::kGlobalGroup);
  app.get_option("--version")->group(KorhostHelpFormatter::kGlobalGroup);

  CLI::App* login = app.add_subcommand("login", "log in through the CAS server and open a community session");

  std::vector<std::string> extensions;
  CLI::App* types = app.add_subcommand("types", "list the file types the server accepts, with their size limits");
  types->add_option("EXTENSION", extensions, "only these extensions (e.g. kvmd pdf); exit 1 when one is not accepted");

  KorhostUploadChoice upload;
  CLI::App* uploadCmd = app.add_subcommand("upload", "upload a plain file into a community as a new media item");
  uploadCmd->add_option("FILE", upload.file, "the file to upload")->required();
  uploadCmd->add_option("--community", upload.community, "community id")->required();
  uploadCmd->add_option("--title", upload.title, "title of the item (default: the file's name)");
  uploadCmd->add_option("--description", upload.description, "description of the item");
  uploadCmd->add_option("--content-type", upload.contentType,
                        "\"media\" (default): the file is the item; any other value: an illustration");
  uploadCmd->add_flag("--dry-run", upload.dryRun,
                      "sign in and check type and size, tell what would be sent where, send nothing");
  uploadCmd->footer("The file's extension and size are checked against the server's limits before it is sent.\n"
                    "Ctrl-C during the transfer cancels it; the server then creates nothing.");

  KorhostEditChoice edit;
  CLI::App* editCmd = app.add_subcommand("edit", "set type, title and description of a media item and publish it");
  editCmd->add_option("ID", edit.mediaId, "media id")->required();
  editCmd->add_option("--community", edit.community, "community id")->required();
  editCmd->add_option("--type", edit.mediaType, "media type (e.g. 3d_model; korhost types lists them)")->required();
  editCmd->add_option("--title", edit.title, "new title");
  editCmd->add_option("--description", edit.description, "new description");

  std::string objectsFile;
  double tolerance = 0;
  CLI::App* objects = app.add_subcommand("objects", "list what a product file holds: names, types, sizes, and what "
                                                    "share and publish take");
  objects->add_option("PRODUCT_FILE", objectsFile, kProductFileHelp)->required()->check(CLI::ExistingFile);
  objects->footer("SHARE: the module's share command is offered for the object alone; PUBLISH: the classic command\n"
                  "takes it (the same products, no documents). SIZE: triangles of the whole structure, or the\n"
                  "document's stored files. Then the tree of each product: its instances, each with the reference\n"
                  "it places and the triangles below it.");

  KorhostFlowChoice flow;
  CLI::App* share = app.add_subcommand("share", "share the selected model or document through the share page in Chromium");
  CLI::App* publish = app.add_subcommand("publish", "publish the selected products with the classic command of the consumer module");
  for (CLI::App* command : {share, publish}) {
    command->add_option("PRODUCT_FILE", flow.productFile, kProductFileHelp)->required()->check(CLI::ExistingFile);
    command->add_option("--select", flow.select,
                        command == share ? "display name (or identifier) of an object to share; repeatable: each is shared "
                                           "in turn, in one process on the one panel and sign-in"
                                         : "display name (or identifier) of an object to select; repeatable")
        ->required();
    command->add_option("--title", flow.naming.title, "title of the item (default: the selected object's name); needs --publish");
    command->add_option("--description", flow.naming.description, "description of the item; needs --publish");
    command->add_flag("--publish", flow.naming.publish,
                      "after the upload, name the item (--title) and publish it, in one media edit");
    command->add_flag("--dry-run", flow.dryRun,
                      "export, sign in and check type and size, tell what would be sent where, send nothing");
    command->add_option("--timeout", flow.timeoutSeconds,
                        command == share ? "seconds each share may take (default 120)" : "seconds the whole flow may take (default 120)");
  }
  for (CLI::App* command : {objects, share, publish})
    command->add_option("--tolerance", tolerance,
                        "largest distance, in mm, between the triangles and the surfaces of a STEP, IGES or B-rep "
                        "model when it is meshed, and the accuracy given to the share command's simplification "
                        "(default 0.1, the host's 3D accuracy; docs/import.md)")
        ->check(CLI::Range(0.001, 100.0));
  share->add_option("--platform-instance", flow.platformInstance,
                    "the page's platform instance (server) to share to, as the page lists it (default: the first)");
  share->add_option("--community", flow.community, "community id (default: the page's first)");
  share->add_option("--content-type", flow.contentType, "content type, e.g. 3d_model (default: the page's first)");
  share->add_flag("--show", flow.show,
                  "korhost's own windows: the share page where you choose and click, the sign-in window when the "
                  "server asks, and every notice, which waits for OK");
  share->add_option("--screenshot", flow.screenshot, "PNG of the share page after the server answered");
  share->footer("Headless, korhost plays your choices from --platform-instance, --community and --content-type and\n"
                "clicks Share. The module uploads the item untitled and unpublished; --publish then names it.\n"
                "Exit status 0 only when every share reached its success notice.");
  publish->add_option("--community", flow.community, "community id (default: QOLOER_COMMUNITY_ID)");

  if (argc == 1) {
    std::fputs(CommandList(app).c_str(), stdout);
    return 2;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    const std::string sentence = ExplainParseError(e, app);
    std::fprintf(stderr, "korhost: error: %s\n", sentence.c_str());
    if (app.get_subcommands().empty() && dynamic_cast<const CLI::RequiredError*>(&e))
      std::fputs(("\n" + CommandList(app)).c_str(), stderr);
    KorhostResults(stdout, global.json).Failure(sentence, 2);
    return 2;
  }
  const KorhostResults results(stdout, global.json);
  const auto fail = [&](const std::string& sentence, int status) {
    KorhostFail(sentence);
    results.Failure(sentence, status);
    return status;
  };
  if ((share->parsed() || publish->parsed()) && !flow.naming.publish &&
      (!flow.naming.title.empty() || !flow.naming.description.empty()))
    return fail("--title and --description need --publish: the server's media edit that names the item also "
                "publishes it (without them the item stays untitled and unpublished)", 2);

  if (tolerance > 0) KORFrmSetFixedAccuracy(static_cast<float>(tolerance));
  SetFromOption("TQOLOER_URL", global.server);
  if (publish->parsed()) SetFromOption("QOLOER_COMMUNITY_ID", flow.community);
  SetFromOption("TQOLOER_CAS_URL", global.cas);
  if (global.passwordStdin) {
    std::string password;
    if (!ReadPasswordFromStdin(password)) return fail("--password-stdin: standard input held no password line", 2);
    KORLogonCredentialSource::SetGivenPassword(std::move(password));
  }

  const KorhostVerbosity verbosity = global.quiet     ? KorhostVerbosity::Quiet
                                     : global.verbose ? KorhostVerbosity::Verbose
                                                      : KorhostVerbosity::Normal;
  KorhostJournal journal(stderr, verbosity);
  int status = 2;
  const char* community = std::getenv(KorhostCommunitySetting());
  const char* cas = std::getenv("TQOLOER_CAS_URL");
  if (community && *community && (!cas || !*cas))
    if (const auto found = KorhostFindCas(journal, community)) {
      setenv("TQOLOER_CAS_URL", found->c_str(), 1);
      journal.Note("TQOLOER_CAS_URL is not set: using the CAS server " + *found +
                   " that the community server sends its logins to");
    }
  if (objects->parsed()) {
    status = KorhostRunObjects(journal, objectsFile, results);
  } else {
    std::string problem;
    const auto servers = KorhostReadServers(problem);
    if (!servers) return fail(problem, 2);
    if (std::string(KorhostCommunitySetting()) == "TQOLOER_FORCED_URL")
      journal.Note("TQOLOER_FORCED_URL is set: the community server is " + servers->community);
    if (login->parsed()) status = KorhostRunLogin(journal, *servers, results);
    else if (types->parsed()) status = KorhostRunTypes(journal, *servers, extensions, results);
    else if (uploadCmd->parsed()) status = KorhostRunUpload(journal, *servers, upload, results);
    else if (editCmd->parsed()) status = KorhostRunEdit(journal, *servers, edit, results);
    else if (share->parsed()) status = KorhostRunShare(journal, *servers, flow, results);
    else if (publish->parsed()) status = KorhostRunPublish(journal, *servers, flow, results);
  }
  // A failure that produced no result of its own still gives scripts its sentence.
  if (status != 0 && !KorhostLastFailure().empty() && !results.FailureGiven()) results.Failure(KorhostLastFailure(), status);
  KorhostFreeMemoryAfterExit();
  return status;
}
