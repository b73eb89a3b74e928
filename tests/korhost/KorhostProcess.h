#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildEnvironment.h"

// korhost run as a child process with some variables changed (nullopt removes one), its standard
// output and error collected apart. `onError` sees the error text as it grows and may act on the
// running child (its process id is given), e.g. interrupt it. A korhost that has not ended within
// two minutes (more on a loaded machine) is killed: its exit status is -1 and its error text ends
// saying so.
struct KorhostRun {
  int exitStatus = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

using KorhostEnv = ChildEnvChanges;

// With `terminal`, standard error is a pseudo-terminal, as when a person runs korhost. With
// `input`, standard input is a pipe holding that text; otherwise it is the test's own.
KorhostRun RunKorhost(const std::vector<std::string>& arguments, const KorhostEnv& env,
                      const std::function<void(const std::string& err, int pid)>& onError = {},
                      bool terminal = false, const std::optional<std::string>& input = std::nullopt);

// Any program run the same way (argv[0] is the program's path), for the shells korhost writes for.
KorhostRun RunProgram(const std::vector<std::string>& argv, const KorhostEnv& env,
                      const std::optional<std::string>& input = std::nullopt);

// korhost with a pseudo-terminal of its own as its controlling terminal and its standard input,
// output and error, as in a person's terminal window; `out` holds everything it wrote there, in
// order, and `err` stays empty. Each time more text arrives `answer` sees all of it so far and may
// give a line to type (without its line end). A run that has not ended after `limit` is killed
// (exit status -1; the limit grows with the machine's load, ForLoad) and `out` ends with a line saying so.
KorhostRun RunKorhostOnTerminal(const std::vector<std::string>& arguments, const KorhostEnv& env,
                                const std::function<std::optional<std::string>(const std::string& screen)>& answer,
                                std::chrono::milliseconds limit = std::chrono::seconds(60));
