#include <LUMPublishCommon/platform/KORCommand.h>

#include <cstring>

#include "host/frame/commands/KORFrmCommands.h"
#include "host/system/KOREventLoop.h"

struct KORCommand::Impl {
  KORCommand* father = nullptr;
  KORString name;
  std::uint64_t serial = 0;
  bool destructionRequested = false;
};

KORCommand::KORCommand(KORCommand* parent, const KORString& identifier) : _Impl(new Impl{parent, identifier}) {
  _Impl->serial = KORFrmCommands::Register(this);
}

KORCommand::~KORCommand() {
  KORFrmCommands::Unregister(this);
  delete _Impl;
}

KORStatusChangeRC KORCommand::Activate(KORCommand*, KORNotification*) { return KORStatusChangeRCCompleted; }
KORStatusChangeRC KORCommand::Desactivate(KORCommand*, KORNotification*) { return KORStatusChangeRCCompleted; }
KORStatusChangeRC KORCommand::Cancel(KORCommand*, KORNotification*) { return KORStatusChangeRCCompleted; }

HRESULT KORCommand::RequestStatusChange(int message, KORCommand* target) {
  if (message != KORCommandMsgRequestActivation) return E_INVALIDARG;
  KORCommand* command = target ? target : this;
  // The command is still being built when it asks (constructors do): activate it from the loop,
  // and only if it is still alive by then.
  KOREventLoop::Main().Post([command, serial = command->_Impl->serial] {
    if (KORFrmCommands::IsAlive(command, serial)) command->Activate(nullptr, nullptr);
  });
  return S_OK;
}

void KORCommand::RequestDelayedDestruction() {
  if (_Impl->destructionRequested) return;
  _Impl->destructionRequested = true;
  // Post runs at the base level only, so no method of this command is on the stack by then.
  KOREventLoop::Main().Post([this] { Release(); });
}

KORMetaClass* KORCommand::GetMetaObject() const { return nullptr; }
const char* KORCommand::IsA() const { return ClassName(); }

bool KORCommand::IsAKindOf(const char* className) const {
  return className && (std::strcmp(className, ClassName()) == 0 || std::strcmp(className, KORBaseUnknown::ClassName()) == 0);
}

const char* KORCommand::ClassName() { return "KORCommand"; }
const KORString& KORCommand::GetName() const { return _Impl->name; }
KORCommand* KORCommand::GetFather() const { return _Impl->father; }
