// korhost: the stand-in host a person runs against a community server. The commands and their
// options are korhost's table (cli/KorhostCommands.cpp); this file parses the command line, makes
// the settings of the run and hands it to the command's flow.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/app/cli/KorhostClosest.h"
#include "host/app/cli/KorhostCommands.h"
#include "host/app/cli/KorhostCompletion.h"
#include "host/app/cli/KorhostEnvironment.h"
#include "host/app/cli/KorhostFreeMemoryAfterExit.h"
#include "host/app/cli/KorhostHelpFormatter.h"
#include "host/app/cli/KorhostManual.h"
#include "host/app/cli/KorhostParseError.h"
#include "host/app/cli/KorhostSettings.h"
#include "host/app/flows/KorhostCasDiscovery.h"
#include "host/app/flows/KorhostFlows.h"
#include "host/app/flows/KorhostModuleRun.h"
#include "host/app/flows/KorhostSignIn.h"
#include "host/app/flows/KorhostWebCalls.h"
#include "host/app/output/KorhostExplain.h"
#include "host/app/output/KorhostJournal.h"
#include "host/app/output/KorhostResults.h"
#include "host/frame/editor/KORFrmAccuracyControls.h"
#include "host/web/KORLogonCredentials.h"

namespace {

// Reads one line and leaves the rest of standard input alone; a last line without a newline still
// counts. Input typed as "secret\r\n" reaches the program as "secret\r" after getline, so the
// carriage return is dropped or it would become part of the password. End of input, an empty line
// and a lone "\r" all answer false.
bool ReadPasswordFromStdin(std::string& password) {
  if (!std::getline(std::cin, password)) return false;
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return !password.empty();
}

// korhost help [COMMAND | environment [COMMAND]] [--man]: answers the exit status.
int RunHelp(const KorhostCommands& commands, const KorhostHelpFormatter& formatter, const KorhostChoices& choices) {
  const KorhostCommandTable& table = commands.table;
  const std::vector<std::string>& topic = choices.helpTopic;
  if (choices.helpManual) {
    std::fputs(KorhostManualPage(table, KorhostVersionText()).c_str(), stdout);
    return 0;
  }
  // These are the words a mistyped topic is compared with. "environment" is added by hand because
  // it is a help topic and no command of the table.
  std::vector<std::string> topics = {"environment"};
  for (const CLI::App* command : table.Commands()) topics.push_back(command->get_name());
  const auto unknown = [&](const std::string& word) {
    const std::string near = KorhostDidYouMean(word, topics);
    KorhostFail("korhost help knows no topic \"" + word + "\"" + (near.empty() ? "" : "; " + near) +
                " (korhost help lists the commands)");
    return 2;
  };
  if (topic.empty()) {
    std::fputs(formatter.make_help(&table.Root(), "korhost", CLI::AppFormatMode::Normal).c_str(), stdout);
    return 0;
  }
  if (topic.front() == "environment") {
    const std::string command = topic.size() > 1 ? topic[1] : "";
    // An empty word means the general environment text and must not be looked up, or plain "help
    // environment" would be told as an unknown topic.
    if (!command.empty() && !table.Command(command)) return unknown(command);
    std::fputs(KorhostEnvironmentHelp(command).c_str(), stdout);
    return 0;
  }
  const CLI::App* command = table.Command(topic.front());
  // Two mistakes share this line: a first word that is no command, and words after a command.
  // back() names the right one in both simple cases: "help shar" complains about "shar", "help
  // share foo" about "foo".
  if (!command || topic.size() > 1) return unknown(topic.back());
  std::fputs(formatter.make_help(command, command->get_name(), CLI::AppFormatMode::Normal).c_str(), stdout);
  return 0;
}

// An empty address stays empty instead of becoming "/", so a test for "no server" still works on
// the result.
std::string WithSlash(std::string address) {
  if (!address.empty() && address.back() != '/') address += '/';
  return address;
}

// What the command line gave, by setting: the global options, and the --community (and share's
// --content-type) of the command given.
std::map<std::string, std::string> GivenSettings(const KorhostCommands& commands, const KorhostChoices& choices) {
  // These three go in whatever they hold, so Resolve can meet an empty value here; the entries
  // below depend on the command that was parsed.
  std::map<std::string, std::string> given = {
      {"server", choices.global.server}, {"cas", choices.global.cas}, {"user", choices.global.user}};
  if (commands.share->parsed() || commands.publish->parsed()) given["community"] = choices.flow.community;
  if (commands.upload->parsed()) given["community"] = choices.upload.community;
  if (commands.edit->parsed()) given["community"] = choices.edit.community;
  // Only the first type takes part in the settings. The whole list stays in
  // choices.flow.contentTypes, which TakeCommunity leaves as it is when it is not empty.
  if (commands.share->parsed() && !choices.flow.contentTypes.empty()) given["content-type"] = choices.flow.contentTypes.front();
  // Zero or less counts as not given. The stream writes the short form with up to six significant
  // digits, so 0.05 becomes "0.05" and 0.1234567 becomes "0.123457"; main turns the text back into
  // a number with strtof.
  if (choices.tolerance > 0) {
    std::ostringstream mm;
    mm << choices.tolerance;
    given["tolerance"] = mm.str();
  }
  return given;
}

// The community the settings give goes where the command takes it; upload and edit need one.
std::string TakeCommunity(const KorhostCommands& commands, KorhostChoices& choices, const KorhostSettings& settings) {
  // The value is read from the resolved settings and not from choices, since an option given on
  // the command line has already been merged into them by GivenSettings and Resolve.
  const std::string community = settings.Value("community");
  if (commands.share->parsed() || commands.publish->parsed()) choices.flow.community = community;
  // A type from the settings fills the list only when the command line gave none, and then as a
  // single entry. This runs after main has compared the number of types with the number of
  // --select, which holds because one type serves any number of them.
  if (commands.share->parsed() && choices.flow.contentTypes.empty() && !settings.Value("content-type").empty())
    choices.flow.contentTypes = {settings.Value("content-type")};
  // A braced list needs entries of one type, so each pair holds a command and a pointer to the
  // string that command reads its community from. Writing through the pointer changes choices
  // itself, not a copy.
  for (auto [command, target] : {std::pair{commands.upload, &choices.upload.community},
                                 std::pair{commands.edit, &choices.edit.community}}) {
    if (!command->parsed()) continue;
    *target = community;
    if (community.empty())
      return "korhost " + command->get_name() +
             " needs a community: give --community ID (or set QOLOER_COMMUNITY_ID, or community in a profile)";
  }
  // An empty sentence tells main that nothing is missing.
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  // Parsing fills choices through the options that commands sets up on it, so choices is made
  // first and must outlive commands. The references global and flow are taken before the parse and
  // show its values afterwards.
  KorhostChoices choices;
  KorhostCommands commands(choices);
  CLI::App& app = commands.table.Root();
  const auto& formatter = commands.formatter;
  const KorhostChoices::Global& global = choices.global;
  KorhostFlowChoice& flow = choices.flow;

  if (argc == 1) {
    std::fputs(formatter->Overview().c_str(), stdout);
    return 2;
  }
  try {
    // Help and version requests arrive as exceptions whose base class is ParseError. Their
    // handlers must stay ahead of the ParseError one, or --help would be explained as a mistake
    // and end with status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    const std::string sentence = KorhostExplainParseError(e, app);
    std::fprintf(stderr, "korhost: error: %s\n", sentence.c_str());
    // The overview is added only when no command was recognised and something required was
    // missing. With a command present, the sentence alone is enough.
    if (app.get_subcommands().empty() && dynamic_cast<const CLI::RequiredError*>(&e))
      std::fputs(("\n" + formatter->Overview()).c_str(), stderr);
    KorhostResults(stdout, global.json).Failure(sentence, 2);
    return 2;
  }
  const KorhostResults results(stdout, global.json);
  // For refusals made in main: the sentence goes to stderr and into the results, and the status
  // comes back so that a caller can write return fail(...).
  const auto fail = [&](const std::string& sentence, int status) {
    KorhostFail(sentence);
    results.Failure(sentence, status);
    return status;
  };
  // Help, completion and the object names are answered before the settings are resolved, so a
  // profile that cannot be read does not stop them.
  if (commands.help->parsed()) return RunHelp(commands, *formatter, choices);
  if (commands.completion->parsed()) {
    std::fputs(KorhostCompletionScript(commands.table, choices.shell).value_or("").c_str(), stdout);
    return 0;
  }
  if (commands.objects->parsed() && choices.objectNames) return KorhostRunObjectNames(choices.objectsFile, results);
  if ((commands.share->parsed() || commands.publish->parsed()) && !flow.naming.publish &&
      (!flow.naming.title.empty() || !flow.naming.description.empty()))
    return fail("--title and --description need --publish: the server's media edit that names the item also "
                "publishes it (without them the item stays untitled and unpublished)", 2);

  if (commands.edit->parsed()) {
    // The number of times the option was given is tested, not whether its text is empty, because
    // --title "" is a valid request to clear the title.
    const bool title = commands.edit->get_option("--title")->count() > 0;
    const bool description = commands.edit->get_option("--description")->count() > 0;
    if (!title || !description)
      return fail(std::string("korhost edit needs ") +
                      (!title && !description ? "--title and --description" : !title ? "--title" : "--description") +
                      ": the server's edit sets the type, the title and the description together, so a value "
                      "left out would be emptied (--title \"\" empties the title on purpose)",
                  2);
  }
  // One type serves every selection, and several are matched by position. Two types with three
  // selections are refused, as position three would have no type; two with two pass.
  if (commands.share->parsed() && flow.contentTypes.size() > 1 && flow.contentTypes.size() != flow.select.size())
    return fail("--content-type is given " + std::to_string(flow.contentTypes.size()) + " times for " +
                    std::to_string(flow.select.size()) + " --select: give it once for all, or once for each in turn",
                2);

  // Option > variable > profile > default, for every setting; the profile sets the variables of
  // the run that the environment does not set.
  std::string problem;
  const std::optional<KorhostSettings> settings =
      KorhostSettings::Resolve(GivenSettings(commands, choices), global.profile, problem);
  if (!settings) return fail(problem, 2);
  // config reports the resolved values and returns before Apply, so showing the settings does not
  // put them into effect. The status of the sign-in report is not passed on: config ends with 0
  // either way.
  if (commands.config->parsed()) {
    if (choices.configProfiles) {
      for (const std::string& name : settings->profiles) results.Add({{"profile", name}}, name + "\n");
    } else {
      settings->Print(results);
      KorhostRunLoginStatus(settings->Value("cas"), results);
    }
    return 0;
  }
  // Must come before the getenv calls below and before KorhostReadServers and
  // KorhostCommunitySetting, which look only at the environment: an address from an option or a
  // profile reaches them through the variables set here.
  settings->Apply();
  // The meshing accuracy of the CAD files opened (and the simplification's), when one is given.
  if (const std::string mm = settings->Value("tolerance"); !mm.empty())
    KORFrmSetFixedAccuracy(std::strtof(mm.c_str(), nullptr));
  if (const std::string missing = TakeCommunity(commands, choices, *settings); !missing.empty()) return fail(missing, 2);
  // Standard input is read only after the checks on the command line and settings have passed, and
  // the password is handed over before discovery or a sign-in could need it.
  if (global.passwordStdin) {
    std::string password;
    if (!ReadPasswordFromStdin(password)) return fail("--password-stdin: standard input held no password line", 2);
    KORLogonCredentialSource::SetGivenPassword(std::move(password));
  }

  // With both options given, quiet wins because it is tested first.
  const KorhostVerbosity verbosity = global.quiet     ? KorhostVerbosity::Quiet
                                     : global.verbose ? KorhostVerbosity::Verbose
                                                      : KorhostVerbosity::Normal;
  KorhostJournal journal(stderr, verbosity);
  // The status report needs no community server, so it returns before the CAS server is looked up;
  // a missing variable is passed as an empty address.
  if (commands.login->parsed() && choices.loginStatus) {
    const char* cas = std::getenv("TQOLOER_CAS_URL");
    return KorhostRunLoginStatus(cas ? cas : "", results);
  }
  // Stays 2 if the command parsed has no branch in the chains below.
  int status = 2;
  const char* community = std::getenv(KorhostCommunitySetting());
  const char* cas = std::getenv("TQOLOER_CAS_URL");
  // The CAS server is looked up only when a community is known and no CAS address was given; an
  // address given by the person is kept. objects is left out because its branch uses no server.
  if (community && *community && (!cas || !*cas) && !commands.objects->parsed())
    if (const std::string refusal = KorhostDiscoverCas(journal, community, !commands.logout->parsed());
        !refusal.empty())
      return fail(refusal, 2);
  if (commands.objects->parsed()) {
    status = KorhostRunObjects(journal, choices.objectsFile, results);
  } else if (commands.run->parsed()) {
    status = KorhostRunModuleCommand(journal, choices.run, results);
  } else if (commands.logout->parsed()) {
    // Read again because the earlier pointer was fetched before KorhostDiscoverCas ran and would
    // not show an address that the lookup put into the environment.
    cas = std::getenv("TQOLOER_CAS_URL");
    std::string casServer = cas && *cas ? WithSlash(cas) : "";
    // With no server in effect, the one sign-in kept is the one to end.
    if (const auto kept = KorhostKeptSignIns::Read(problem); casServer.empty() && kept.size() == 1) casServer = kept[0].cas;
    // Reached with no sign-in kept or with several. Among several, korhost does not choose which
    // one to end.
    if (casServer.empty())
      return fail("korhost logout needs the CAS server: give --cas (or TQOLOER_CAS_URL, or a profile's cas), or the "
                  "community server it belongs to", 2);
    status = KorhostRunLogout(journal, casServer, results);
  } else {
    const auto servers = KorhostReadServers(problem);
    if (!servers) return fail(problem, 2);
    // The name is wrapped in std::string so that the text is compared and not the two pointers.
    if (std::string(KorhostCommunitySetting()) == "TQOLOER_FORCED_URL")
      journal.Note("TQOLOER_FORCED_URL is set: the community server is " + servers->community);
    KorhostSignIn signIn(journal, *servers);
    if (commands.login->parsed()) {
      status = KorhostRunLogin(journal, *servers, signIn, results);
    } else {
      // Take comes before the command and Renew after it, on the same object. login does neither,
      // since it must sign in anew.
      signIn.Take();
      if (commands.types->parsed()) status = KorhostRunTypes(journal, *servers, choices.extensions, results);
      else if (commands.upload->parsed()) status = KorhostRunUpload(journal, *servers, choices.upload, results);
      else if (commands.edit->parsed()) status = KorhostRunEdit(journal, *servers, choices.edit, results);
      else if (commands.share->parsed()) status = KorhostRunShare(journal, *servers, flow, results);
      else if (commands.publish->parsed()) status = KorhostRunPublish(journal, *servers, flow, results);
      // Runs whatever status the command gave, so a failed upload or edit does not skip it.
      signIn.Renew();
    }
  }
  // A failure that produced no result of its own still gives scripts its sentence.
  if (status != 0 && !KorhostLastFailure().empty() && !results.FailureGiven()) results.Failure(KorhostLastFailure(), status);
  KorhostFreeMemoryAfterExit();
  return status;
}
