#pragma once
#include <string>

#include <CLI/CLI.hpp>

#include "host/app/cli/KorhostCommandTable.h"

// korhost's help, written from its command table. A command's help starts with one line of what
// it does and its usage, then its own options, its examples, its notes and the global options it
// inherits (they work before or after the command); the variables that change it are one
// `korhost help environment COMMAND` away. korhost's own help is the overview (what it does, the
// usage, the commands) and the global options.
class KorhostHelpFormatter : public CLI::Formatter {
 public:
  explicit KorhostHelpFormatter(const KorhostCommandTable& table) : _Table(table) {}

  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
  // "  --select NAME... REQUIRED   display name ...", the meaning wrapped in its column.
  std::string make_option(const CLI::Option* option, bool positional) const override;

  // What `korhost` alone prints: what it does, its usage (the same line as --help) and its commands.
  std::string Overview() const;
  // Where results and failures go, and the exit statuses (the help's and the manual's).
  static const char* OutputAndExitStatus();

 private:
  std::string CommandHelp(const CLI::App& command) const;
  std::string OptionList(const std::string& title, const std::vector<const CLI::Option*>& options) const;

  const KorhostCommandTable& _Table;
};
