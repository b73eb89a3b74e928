#pragma once
#include <CLI/CLI.hpp>

// korhost's help, the same on every command: the command's own options, then the global ones it
// inherits (they work before or after the command), then its footer and one Environment section
// with every variable that changes what the command does.
class KorhostHelpFormatter : public CLI::Formatter {
 public:
  static constexpr const char* kGlobalGroup = "Global options (before or after the command)";

  std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override;
  std::string make_footer(const CLI::App* app) const override;
};
