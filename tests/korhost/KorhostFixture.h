#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devserver/DevServer.h"
#include "tests/korhost/KorhostProcess.h"
#include "tests/support/TempDir.h"

// A fresh devserver (port 0) with one user and the environment korhost needs to reach it; every
// run's output is checked for the password and the user's session token afterwards.
class KorhostTest : public testing::Test {
 public:
  static constexpr const char* kUser = "demo";

  void SetUp() override;
  void TearDown() override;
  virtual void Configure(devserver::Options&) {}

  devserver::DevServer& server() { return *_Server; }
  const TempDir& dir() const { return _Dir; }
  const std::string& password() const { return _Password; }
  // The environment of a run: server addresses, credentials, no prompt.
  KorhostEnv Env() const;
  KorhostRun Run(const std::vector<std::string>& arguments, KorhostEnv changes = {},
                 const std::function<void(const std::string&, int)>& onError = {}, bool terminal = false,
                 const std::optional<std::string>& input = std::nullopt);
  // Run on a terminal of its own (RunKorhostOnTerminal), with the prompts a person gets.
  KorhostRun RunOnTerminal(const std::vector<std::string>& arguments, KorhostEnv changes,
                           const std::function<std::optional<std::string>(const std::string&)>& answer);

 private:
  TempDir _Dir;
  std::unique_ptr<devserver::DevServer> _Server;
  std::string _Password;
  std::vector<std::string> _Outputs;
};
