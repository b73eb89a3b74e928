// Entered in the host's dictionary when the host loads the module, before it calls anything.
#include <LUMPublishCommon/platform/KORFillDictionary.h>

#include "KORLUMPublishOnQOLOERCmd.h"

namespace {

const bool registered = KORFillDictionary("KORLUMPublishOnQOLOERCmd", &fctCreateKORLUMPublishOnQOLOERCmd) >= 0;

}  // namespace
