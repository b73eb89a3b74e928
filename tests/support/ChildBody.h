#pragma once
#include <functional>
#include <string>

#include "tests/support/ChildEnvironment.h"

// Runs a registered body in a fresh process (this test program started again, running only
// that body) with the environment changed first, and answers the text the body returned. The
// module's process-wide caches therefore start unread in each run. A run that fails answers a
// text starting with "child failed"; so does one that has not ended within a minute (more on a
// loaded machine), which is killed.
using EnvChanges = ChildEnvChanges;
std::string RunInChild(const std::string& body, const EnvChanges& env);

// Registers a body at start-up: `static ChildBody name("name", [] { ... return text; });`
struct ChildBody {
  ChildBody(const std::string& name, std::function<std::string()> body);
};
