/*
 * Turns CLI11's parse error into a sentence about the word korhost did not know. It takes the
 * first word left over by the parsed command or else by the root, and looks for near names among
 * the options or the commands. When nothing is left over, CLI11's own sentence stands.
 */
#include "host/app/cli/KorhostParseError.h"

#include <vector>

#include "host/app/cli/KorhostClosest.h"
#include "host/app/cli/KorhostCommandTable.h"

namespace {

std::vector<std::string> NamesOf(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options())
    if (!option->get_positional() || !option->get_lnames().empty())
      for (const std::string& name : KorhostCommandTable::NamesOf(*option)) names.push_back(name);
  return names;
}

}  // namespace

std::string KorhostExplainParseError(const CLI::ParseError& e, CLI::App& app) {
  std::string sentence = e.what();
  const CLI::App* command = nullptr;
  for (const CLI::App* sub : app.get_subcommands()) if (sub->parsed()) command = sub;
  std::vector<std::string> extras = app.remaining();
  if (command) {
    const auto more = command->remaining();
    // Put in front, so that the command's own leftover is the word explained.
    extras.insert(extras.begin(), more.begin(), more.end());
  }
  if (extras.empty()) return sentence;
  std::string word = extras.front();
  if (word.starts_with("-")) {
    // "--selct=Part" is looked up and shown as "--selct".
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
    // The empty filter gives all defined commands; without an argument the call gives only the
    // parsed ones.
    for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
    sentence = "korhost has no command \"" + word + "\"";
    if (const std::string near = KorhostDidYouMean(word, names); !near.empty()) sentence += "; " + near;
    return sentence;
  }
  return sentence;
}
