#pragma once
#include <LUMPublishCommon/platform/KORStateCommand.h>

#include <functional>
#include <string>
#include <vector>

#include "LUMPublishCommon/classic/KORLUMPublishCmd.h"

// What a test command derived from the classic command does in its hooks, and what they saw.
struct PublishHooks {
  struct Upload {
    std::string path, displayName, owner, description;
    bool fileExisted = false;
  };
  // Unset members keep the base class's default.
  std::function<bool()> connected;
  std::function<bool()> available;
  std::function<HRESULT(const Upload&, int& errorCode, KORUnicodeString& message)> upload;
  bool giveLoginCommand = false;
  // The login command waits until `loginAllowed`, then ends; `connectedAfterLogin` is what
  // IsConnected answers from then on.
  bool loginAllowed = false;
  bool connectedAfterLogin = false;
  KORStateCommand* loginCommand = nullptr;

  std::vector<Upload> uploads;
};

// The classic command with the hooks of a derived command.
class TestPublishCmd : public KORLUMPublishCmd {
 public:
  TestPublishCmd(const char* name, PublishHooks& hooks) : KORLUMPublishCmd(name), _Hooks(hooks) {}

 protected:
  HRESULT BuildLoginCommand(KORStateCommand*& loginCommand) override;
  bool IsConnected(void* data) override;
  bool IsCommandAvailable(void* data) override;
  HRESULT UploadModelToServer(const KORUnicodeString& filePath, const KORUnicodeString& displayName,
                              const KORUnicodeString& owner, const KORUnicodeString& description, int& errorCode,
                              KORUnicodeString& message) override;

 private:
  PublishHooks& _Hooks;
};
