#pragma once
#include <functional>
#include <string>

// Runs `body` in a child process forked from the test, before which the module has never been
// loaded, and answers what it wrote (its transcript), or a line saying how the child ended.
std::string InFreshProcess(const std::function<std::string()>& body);

// dlopen of the built module; null after printing dlerror when it fails.
void* LoadModule();
