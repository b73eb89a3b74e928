#pragma once
#include <string>

#include <CLI/CLI.hpp>

// The sentence for a command line korhost cannot read: CLI11's words, and for a word it does not
// know the names nearest to it ("korhost share has no option --selct; did you mean \"--select\"?").
std::string KorhostExplainParseError(const CLI::ParseError& e, CLI::App& app);
