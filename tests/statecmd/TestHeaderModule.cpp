// A module that provides one command, "KORTestHeaderCmd", which notes how often the module was
// loaded and what its header handed over.
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORAfrGetArguments.h>
#include <LUMPublishCommon/platform/KORCommand.h>
#include <LUMPublishCommon/platform/KORFillDictionary.h>

namespace {

int loads = 0;
int lastArgumentCount = -1;

class TestHeaderCmd : public KORCommand {
 public:
  TestHeaderCmd() : KORCommand(nullptr, "KORTestHeaderCmd") {
    KORAfrCommandHeaderArgs* args = KORAfrGetArguments();
    lastArgumentCount = args ? args->Size() : -1;
    RequestDelayedDestruction();
  }
};

KORCommand* CreateTestHeaderCmd() { return new TestHeaderCmd; }
// Gives no command (as when none could be allocated): the header must refuse it.
KORCommand* CreateNoCommand() { return nullptr; }

const bool registered = [] {
  ++loads;
  KORFillDictionary("KORTestNoCommand", &CreateNoCommand);
  return KORFillDictionary("KORTestHeaderCmd", &CreateTestHeaderCmd) >= 0;
}();

}  // namespace

extern "C" __attribute__((visibility("default"))) int LUMTestHeaderModuleLoads() { return loads; }
extern "C" __attribute__((visibility("default"))) int LUMTestHeaderModuleArguments() { return lastArgumentCount; }
