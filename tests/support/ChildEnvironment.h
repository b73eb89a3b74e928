#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

// Variables to set (with a value) or to remove (without one) in a child's environment.
using ChildEnvChanges = std::map<std::string, std::optional<std::string>>;

// The child's environment: this process's, with `changes` applied. Built before the fork, since a
// child of a threaded process may only call async-signal-safe functions (a malloc lock held by
// another thread at the fork would never be released), so it calls execve with this and nothing else.
std::vector<std::string> ChildEnvironment(const ChildEnvChanges& changes);

// The null-terminated pointer array that execve takes, pointing into `texts`.
std::vector<char*> ExecPointers(std::vector<std::string>& texts);
