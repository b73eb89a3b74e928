/*
 * Holds korhost's commands in a CLI11 app and keeps beside it what CLI11 has no place for. Add and
 * Values fill the table; the other methods read it back for whoever writes help, completion or
 * usage text. The extra data is keyed by the addresses of CLI11's own command and option objects,
 * so a lookup needs the very object the table handed out, not a copy.
 */
#include "host/app/cli/KorhostCommandTable.h"

#include <algorithm>

KorhostCommandTable::KorhostCommandTable(const std::string& description) : _Root(description, "korhost") {}

CLI::App* KorhostCommandTable::Add(const std::string& name, const std::string& summary,
                                   std::vector<KorhostExample> examples) {
  CLI::App* command = _Root.add_subcommand(name, summary);
  _Order.push_back(command);
  _Examples[command] = std::move(examples);
  return command;
}

CLI::Option* KorhostCommandTable::Values(CLI::Option* option, KorhostValues values) {
  if (values.kind == KorhostValueKind::Choice) {
    option->check(CLI::IsMember(values.choices));
    std::string words;
    for (const std::string& word : values.choices) words += (words.empty() ? "" : "|") + word;
    // The choice is the value's name in the help ("bash|zsh|fish"), not CLI11's TEXT:{...}.
    option->type_name(words);
  }
  // Last, because the move empties `values`, whose choices are read above.
  _Values[option] = std::move(values);
  return option;
}

std::vector<const CLI::App*> KorhostCommandTable::Commands() const { return _Order; }

const CLI::App* KorhostCommandTable::Command(const std::string& name) const {
  for (const CLI::App* command : _Order)
    if (command->get_name() == name) return command;
  return nullptr;
}

const std::vector<KorhostExample>& KorhostCommandTable::Examples(const CLI::App& command) const {
  // Static, so that the reference returned for a command without examples stays valid after the
  // call.
  static const std::vector<KorhostExample> none;
  const auto found = _Examples.find(&command);
  return found == _Examples.end() ? none : found->second;
}

KorhostValues KorhostCommandTable::ValuesOf(const CLI::Option& option) const {
  const auto found = _Values.find(&option);
  return found == _Values.end() ? KorhostValues{} : found->second;
}

std::vector<const CLI::Option*> KorhostCommandTable::OwnOptions(const CLI::App& command) {
  // An empty group is CLI11's way to hide an option, so hidden options are left out along with
  // --help.
  std::vector<const CLI::Option*> options = command.get_options([&](const CLI::Option* option) {
    return option != command.get_help_ptr() && !option->get_group().empty();
  });
  std::stable_partition(options.begin(), options.end(), [](const CLI::Option* o) { return o->get_positional(); });
  return options;
}

// Chosen by group name alone: an option added to the root without kGlobalGroup does not appear
// here.
std::vector<const CLI::Option*> KorhostCommandTable::GlobalOptions() const {
  return _Root.get_options([](const CLI::Option* option) { return option->get_group() == kGlobalGroup; });
}

// Short names come before long ones, so "-q,--quiet" gives "-q", "--quiet". Usage relies on this
// when it takes the last name to show the long form.
std::vector<std::string> KorhostCommandTable::NamesOf(const CLI::Option& option) {
  if (option.get_positional() && option.get_lnames().empty() && option.get_snames().empty())
    return {option.get_name(true)};
  std::vector<std::string> names;
  for (const std::string& name : option.get_snames()) names.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
  return names;
}

bool KorhostCommandTable::TakesValue(const CLI::Option& option) { return option.get_expected_max() > 0; }

std::string KorhostCommandTable::ValueName(const CLI::Option& option) {
  if (!TakesValue(option)) return "";
  if (option.get_positional()) return option.get_name(true);
  return option.get_type_name();
}

// Required options are spelled out, and optional ones shrink to one [OPTIONS]. A positional that
// may be left out stands in brackets, and "..." marks one that takes several values: an optional
// TOPIC with up to two words gives "korhost help [TOPIC...] [OPTIONS]".
std::string KorhostCommandTable::Usage(const CLI::App& command) const {
  if (&command == &_Root) return "korhost COMMAND [OPTIONS]";
  std::string usage = "korhost " + command.get_name();
  bool optional = false;
  const auto many = [](const CLI::Option* o) { return o->get_expected_max() > 1 ? "..." : ""; };
  for (const CLI::Option* option : OwnOptions(command)) {
    if (option->get_positional()) {
      usage += " " + std::string(option->get_required() ? "" : "[") + option->get_name(true) + many(option) +
               (option->get_required() ? "" : "]");
    } else if (option->get_required()) {
      usage += " " + NamesOf(*option).back() + " " + ValueName(*option) + many(option);
    } else {
      optional = true;
    }
  }
  // One global option is enough to show [OPTIONS], even for a command that has none of its own.
  return usage + (optional || !GlobalOptions().empty() ? " [OPTIONS]" : "");
}
