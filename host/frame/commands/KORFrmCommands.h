#pragma once
#include <cstdint>
#include <string>
#include <vector>

class KORAfrCommandHeaderArgs;
class KORCommand;

// The frame's book of live commands and the header arguments of the command being started.
// Interactive thread only.
namespace KORFrmCommands {

// Register answers the command's serial number: IsAlive tells a live command from a later one
// built at the same address.
std::uint64_t Register(KORCommand* command);
void Unregister(KORCommand* command);
bool IsAlive(const KORCommand* command, std::uint64_t serial);
std::vector<std::string> LiveNames();
// The live commands, in creation order (no reference added).
std::vector<KORCommand*> LiveCommands();

// The arguments KORAfrGetArguments answers while a header starts a command.
class StartScope {
 public:
  explicit StartScope(KORAfrCommandHeaderArgs* arguments);
  ~StartScope();
  StartScope(const StartScope&) = delete;
  StartScope& operator=(const StartScope&) = delete;

 private:
  KORAfrCommandHeaderArgs* _Previous;
};
KORAfrCommandHeaderArgs* CurrentArguments();

}  // namespace KORFrmCommands
