#pragma once
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

// What a command found or made, on standard output: lines for a person, or with --json one JSON
// object per result and nothing else (the journal stays on standard error).
class KorhostResults {
 public:
  KorhostResults(std::FILE* out, bool json) : _Out(out), _Json(json) {}

  // One result: `fields` with --json, else `text` (its lines, each ended by a newline).
  void Add(const nlohmann::json& fields, const std::string& text) const;
  // With --json, the failure of the command: its sentence and exit status.
  void Failure(const std::string& sentence, int exitStatus) const;
  bool Json() const { return _Json; }
  // A result with --json already told a failure ("error").
  bool FailureGiven() const { return _FailuresGiven > 0; }
  // How many results with --json told a failure so far.
  int FailuresGiven() const { return _FailuresGiven; }

 private:
  std::FILE* _Out;
  bool _Json;
  mutable int _FailuresGiven = 0;
};

// `text` (UTF-8) filled with spaces to `width` characters, for the columns of the text results (longer
// text stays whole).
std::string KorhostPadded(std::string text, size_t width);
