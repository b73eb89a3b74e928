#include <LUMPublishCommon/platform/KORCommandDeletion.h>
#include <LUMPublishCommon/platform/KORStateCommand.h>

void KORCommandDeletion(KORCommand* command) {
  if (!command) return;
  // A running sub-command stops first, so nothing of it runs after its owner gave it up.
  if (auto* stateCommand = dynamic_cast<KORStateCommand*>(command)) stateCommand->StopForDeletion();
  command->Release();
}
