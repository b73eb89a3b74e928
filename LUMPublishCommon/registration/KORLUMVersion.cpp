/*
 * Hands callers the version text the header's macro had at build time.
 */
#include <LUMPublishCommon/LUMPublishCommonVersion.h>

const char* LUMPublishCommonVersion() { return LUMPUBLISHCOMMON_VERSION; }
