// The module's trace channel, which the module's registration makes as it is loaded: the fuzz
// target links the web-service client without the registration, and makes the channel here (off
// unless KOR_TRACE names it).
#include "LUMPublishCommon/registration/KORLUMQoloTrace.h"

KORTrace KORLUMQoloTrace("KORLUMQoloTrace", "Traces of the web-service client", 0, "STDERR", 1024);
