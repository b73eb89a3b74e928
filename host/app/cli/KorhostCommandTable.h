#pragma once
#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// korhost's one table of commands. CLI11's apps hold the commands, their options, value names,
// help texts and requirements; the table adds what CLI11 does not hold: each command's examples
// and what kind of value each option takes, so that a shell can offer it. The help, the
// completion scripts and the manual are all written from this table, so they cannot disagree.
//
// To add a command: Add() it with its summary and examples, give it its options as any CLI11 app,
// and Values() for every option whose values a shell can offer.

// What an option's value is, for completion.
enum class KorhostValueKind {
  Text,         // free text: nothing to offer
  File,         // any file name
  ProductFile,  // a product file: offered by file name, whatever its format
  ObjectName,   // a display name of an object in the command's product file
  Choice,       // one of a fixed set of words
  Profile,      // a profile of the config file
  Topic,        // a help topic: a command or "environment"
};

struct KorhostValues {
  KorhostValueKind kind = KorhostValueKind::Text;
  std::vector<std::string> choices;  // Choice: the words
};

// One use of a command as a person types it, and what it does.
struct KorhostExample {
  std::string line;  // "korhost share bicycle.json --select \"City bicycle\""
  std::string what;  // one sentence
};

class KorhostCommandTable {
 public:
  static constexpr const char* kGlobalGroup = "Global options (before or after the command)";

  explicit KorhostCommandTable(const std::string& description);
  KorhostCommandTable(const KorhostCommandTable&) = delete;
  KorhostCommandTable& operator=(const KorhostCommandTable&) = delete;

  CLI::App& Root() { return _Root; }
  const CLI::App& Root() const { return _Root; }

  CLI::App* Add(const std::string& name, const std::string& summary, std::vector<KorhostExample> examples);
  // A global option: korhost's own, valid before or after any command.
  template <typename T>
  CLI::Option* AddGlobal(const std::string& names, T& target, const std::string& help) {
    return _Root.add_option(names, target, help)->group(kGlobalGroup);
  }
  CLI::Option* AddGlobalFlag(const std::string& names, bool& target, const std::string& help) {
    return _Root.add_flag(names, target, help)->group(kGlobalGroup);
  }
  // Declares the kind of the option's values; a Choice is also checked when parsed.
  CLI::Option* Values(CLI::Option* option, KorhostValues values);

  // The commands in the table's order.
  std::vector<const CLI::App*> Commands() const;
  const CLI::App* Command(const std::string& name) const;
  const std::vector<KorhostExample>& Examples(const CLI::App& command) const;
  KorhostValues ValuesOf(const CLI::Option& option) const;

  // A command's own options (positionals first, --help left out) and the global ones, in the
  // order the help lists them.
  static std::vector<const CLI::Option*> OwnOptions(const CLI::App& command);
  std::vector<const CLI::Option*> GlobalOptions() const;
  // "--select", "-q": every name of the option; for a positional its value name.
  static std::vector<std::string> NamesOf(const CLI::Option& option);
  // "NAME", "FILE": the value an option takes, empty for a flag.
  static std::string ValueName(const CLI::Option& option);
  static bool TakesValue(const CLI::Option& option);

  // "korhost share PRODUCT_FILE --select NAME... [OPTIONS]" (the root: "korhost COMMAND
  // [OPTIONS]"): what must be given, then what may be.
  std::string Usage(const CLI::App& command) const;

 private:
  CLI::App _Root;
  std::vector<const CLI::App*> _Order;
  std::map<const CLI::App*, std::vector<KorhostExample>> _Examples;
  std::map<const CLI::Option*, KorhostValues> _Values;
};
