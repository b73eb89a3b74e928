/*
 * Keeps the list of live commands and the arguments of the command being started. A command
 * registers in its constructor and unregisters in its destructor, so the list holds plain pointers
 * and adds no reference. Nothing here is locked; the state belongs to one thread.
 */
#include "host/frame/commands/KORFrmCommands.h"

#include <algorithm>

#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORAfrGetArguments.h>
#include <LUMPublishCommon/platform/KORCommand.h>

namespace KORFrmCommands {
namespace {

struct LiveCommand {
  KORCommand* command;
  std::uint64_t serial;
};

std::vector<LiveCommand>& Live() {
  static auto* live = new std::vector<LiveCommand>;
  return *live;
}

std::uint64_t nextSerial = 1;
KORAfrCommandHeaderArgs* currentArguments = nullptr;

}  // namespace

std::uint64_t Register(KORCommand* command) {
  // Appending keeps the list in creation order, which LiveNames and LiveCommands pass on.
  Live().push_back({command, nextSerial});
  return nextSerial++;
}

void Unregister(KORCommand* command) {
  auto& live = Live();
  live.erase(std::remove_if(live.begin(), live.end(), [&](const LiveCommand& c) { return c.command == command; }),
             live.end());
}

bool IsAlive(const KORCommand* command, std::uint64_t serial) {
  const auto& live = Live();
  return std::any_of(live.begin(), live.end(),
                     [&](const LiveCommand& c) { return c.command == command && c.serial == serial; });
}

std::vector<std::string> LiveNames() {
  std::vector<std::string> names;
  for (const LiveCommand& c : Live()) names.push_back(c.command->GetName().Str());
  return names;
}

std::vector<KORCommand*> LiveCommands() {
  std::vector<KORCommand*> commands;
  for (const LiveCommand& c : Live()) commands.push_back(c.command);
  return commands;
}

// Scopes may nest, when a command being built starts another. Each remembers the arguments it
// replaces, so they must end in reverse order.
StartScope::StartScope(KORAfrCommandHeaderArgs* arguments) : _Previous(currentArguments) {
  if (arguments) arguments->AddRef();
  currentArguments = arguments;
}

StartScope::~StartScope() {
  // Gives back the reference this scope took; null arguments took none.
  if (currentArguments) currentArguments->Release();
  currentArguments = _Previous;
}

KORAfrCommandHeaderArgs* CurrentArguments() { return currentArguments; }

}  // namespace KORFrmCommands

KORAfrCommandHeaderArgs* KORAfrGetArguments() { return KORFrmCommands::CurrentArguments(); }
