#include "host/app/cli/KorhostHelpFormatter.h"

#include "host/app/cli/KorhostEnvironment.h"

namespace {

constexpr const char* kOutput =
    "Output: results on standard output (--json: one JSON object per result, and nothing else); the\n"
    "journal and failures, each told in a sentence, on standard error.\n"
    "Exit status: 0 when the command reached its result, 1 when it failed, 2 for a missing or wrong\n"
    "setting or option, 130 when Ctrl-C cancelled an upload.";

}  // namespace

// Printed after the command's own options: its subcommands (korhost's list), or for a command the
// global options it inherits.
std::string KorhostHelpFormatter::make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const {
  std::string out = CLI::Formatter::make_subcommands(app, mode);
  const CLI::App* parent = app->get_parent();
  if (!parent) return out;
  const auto inherited = parent->get_options([](const CLI::Option* option) {
    return option->get_group() == kGlobalGroup && option->nonpositional();
  });
  if (!inherited.empty()) out += make_group(kGlobalGroup, false, inherited);
  return out;
}

std::string KorhostHelpFormatter::make_footer(const CLI::App* app) const {
  std::string out = app->get_footer();
  if (!out.empty()) out += "\n\n";
  const std::string command = app->get_parent() ? app->get_name() : "";
  return out + KorhostEnvironmentHelp(command) + "\n" + kOutput + "\n";
}
