/*
 * Lets a test decide what the overridable steps of the publish command answer. Each override looks
 * at the shared PublishHooks first and falls back to the base class where nothing is set. The
 * login sub-command waits for the test's permission and then exchanges the connection hook, which
 * is how the waiting publish command learns the outcome. Both commands hold the hooks by
 * reference, so these must outlive them.
 */
#include "tests/classic/TestPublishCmd.h"

#include <filesystem>

namespace {

// A login sub-command: one state that waits until the test allows the login.
class TestLoginCmd : public KORStateCommand {
 public:
  explicit TestLoginCmd(PublishHooks& hooks) : KORStateCommand("TestLoginCmd"), _Hooks(hooks) {}
  void BuildGraph() override {
    KORDialogState* state = GetInitialState("LoginState");
    AddTransition(state, nullptr, Condition(&TestLoginCmd::Allowed), Action(&TestLoginCmd::LogIn));
  }

 private:
  bool Allowed(void*) { return _Hooks.loginAllowed; }
  bool LogIn(void*) {
    // The value is copied now, so a later change of connectedAfterLogin has no effect on this
    // hook.
    _Hooks.connected = [connected = _Hooks.connectedAfterLogin] { return connected; };
    return true;
  }
  PublishHooks& _Hooks;
};

}  // namespace

HRESULT TestPublishCmd::BuildLoginCommand(KORStateCommand*& loginCommand) {
  if (!_Hooks.giveLoginCommand) return KORLUMPublishCmd::BuildLoginCommand(loginCommand);
  // The pointer goes to the caller and into the hooks, so that the test can reevaluate the login
  // command.
  loginCommand = _Hooks.loginCommand = new TestLoginCmd(_Hooks);
  return S_OK;
}

bool TestPublishCmd::IsConnected(void* data) {
  return _Hooks.connected ? _Hooks.connected() : KORLUMPublishCmd::IsConnected(data);
}

bool TestPublishCmd::IsCommandAvailable(void* data) {
  return _Hooks.available ? _Hooks.available() : KORLUMPublishCmd::IsCommandAvailable(data);
}

HRESULT TestPublishCmd::UploadModelToServer(const KORUnicodeString& filePath, const KORUnicodeString& displayName,
                                            const KORUnicodeString& owner, const KORUnicodeString& description,
                                            int& errorCode, KORUnicodeString& message) {
  if (!_Hooks.upload)
    return KORLUMPublishCmd::UploadModelToServer(filePath, displayName, owner, description, errorCode, message);
  PublishHooks::Upload upload{filePath.Utf8(), displayName.Utf8(), owner.Utf8(), description.Utf8(),
                              std::filesystem::exists(filePath.Utf8())};
  // Recorded before the hook answers, so failed and cancelled uploads are counted too.
  _Hooks.uploads.push_back(upload);
  return _Hooks.upload(upload, errorCode, message);
}
