// Entered in the host's dictionary when the host loads the module, before it calls anything.
#include <LUMPublishCommon/platform/KORFillDictionary.h>

#include "KORLUMQoloMediaFlowCmd.h"

namespace {

const bool registered = KORFillDictionary("KORLUMQoloMediaFlowCmd", &fctCreateKORLUMQoloMediaFlowCmd) >= 0;

}  // namespace
