/*
 * Writes korhost's help pages from the command table. CLI11 calls make_help, which takes one of
 * two paths: a subcommand goes to CommandHelp, the root gets Overview and the global options. Both
 * send their options through OptionList to make_option, so an option looks the same on each page.
 * The formatter keeps a reference to the table, which therefore has to outlive it.
 */
#include "host/app/cli/KorhostHelpFormatter.h"

#include "host/app/cli/KorhostEnvironment.h"
#include "host/app/cli/KorhostTextWrap.h"

namespace {

constexpr size_t kWidth = 100;
constexpr size_t kColumn = 30;

constexpr const char* kOutput =
    "Output: results on standard output (--json: one JSON object per result, and nothing else); the\n"
    "journal and failures, each told in a sentence, on standard error.\n"
    "Exit status: 0 when the command reached its result, 1 when it failed, 2 for a missing or wrong\n"
    "setting or option, 130 when Ctrl-C cancelled an upload.\n";

}  // namespace

std::string KorhostHelpFormatter::make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const {
  // Only a subcommand has a parent; without one the help is for korhost itself.
  if (app->get_parent()) return CommandHelp(*app);
  std::vector<const CLI::Option*> globals = _Table.GlobalOptions();
  globals.push_back(app->get_help_ptr());
  return Overview() + OptionList(KorhostCommandTable::kGlobalGroup, globals) +
         "\nEnvironment: korhost help environment lists every variable that changes what korhost does.\n" + kOutput;
}

const char* KorhostHelpFormatter::OutputAndExitStatus() { return kOutput;
}

std::string KorhostHelpFormatter::make_option(const CLI::Option* option, bool) const {
  std::string names;
  for (const std::string& name : KorhostCommandTable::NamesOf(*option)) names += (names.empty() ? "" : ",") + name;
  std::string left = "  " + names;
  if (!option->get_positional() && KorhostCommandTable::TakesValue(*option))
    left += " " + KorhostCommandTable::ValueName(*option);
  // A maximum above 1 means the option takes several values, shown by the dots.
  if (option->get_expected_max() > 1) left += "...";
  if (option->get_required()) left += " REQUIRED";
  // The same rule as in KorhostEnvironmentHelp: 28 characters leave two blanks before the meaning,
  // 29 push it to the next line.
  left += left.size() + 2 > kColumn ? "\n" + std::string(kColumn, ' ') : std::string(kColumn - left.size(), ' ');
  return left + KorhostWrap(option->get_description(), kColumn, kWidth) + "\n";
}

std::string KorhostHelpFormatter::Overview() const {
  const CLI::App& root = _Table.Root();
  std::string text = KorhostWrap(root.get_description(), 0, kWidth) + "\n\nUsage: " + _Table.Usage(root) + "\n\nCommands:\n";
  for (const CLI::App* command : _Table.Commands()) {
    std::string name = "  " + command->get_name();
    // resize pads a short name but would cut a long one: behind the two leading blanks there is
    // room for 12 characters, so completion, with 10, keeps two blanks before its description.
    name.resize(14, ' ');
    text += name + command->get_description() + "\n";
  }
  return text + "\nkorhost help COMMAND (or korhost COMMAND --help) tells a command's options, with examples.\n";
}

std::string KorhostHelpFormatter::OptionList(const std::string& title,
                                             const std::vector<const CLI::Option*>& options) const {
  std::string out = "\n" + title + ":\n";
  for (const CLI::Option* option : options) out += make_option(option, option->get_positional());
  return out;
}

std::string KorhostHelpFormatter::CommandHelp(const CLI::App& command) const {
  const std::string name = command.get_name();
  std::string out = "korhost " + name + ": " + command.get_description() + "\nUsage: " + _Table.Usage(command) + "\n";
  std::vector<const CLI::Option*> own = KorhostCommandTable::OwnOptions(command);
  own.push_back(command.get_help_ptr());
  out += OptionList("Options", own);
  const auto& examples = _Table.Examples(command);
  if (!examples.empty()) {
    out += "\nExamples:\n";
    for (const KorhostExample& example : examples)
      out += "  " + example.line + "\n      " + KorhostWrap(example.what, 6, kWidth) + "\n";
  }
  if (!command.get_footer().empty()) out += "\n" + command.get_footer() + "\n";
  out += OptionList(KorhostCommandTable::kGlobalGroup, _Table.GlobalOptions());
  size_t variables = 0;
  // Counts names and not rows, because a row can hold several: login has 13 rows but 23 variables.
  for (const KorhostVariable* variable : KorhostVariablesOf(name)) variables += variable->names.size();
  out += "\nEnvironment: korhost help environment " + name + " lists the " + std::to_string(variables) +
         " variables that change what " + name + " does.\n";
  return out;
}
