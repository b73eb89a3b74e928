// Environment settings of the publish feature.
#include <LUMPublishCommon/platform/KORAdpPublicSecurityServices.h>
#include <LUMPublishCommon/platform/KORNRXNavProviderFeatureServices.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include "LUMPublishCommon/settings/KORLUMPublishServices.h"

// The start value lies outside the real answers 0 and 1, so it can mark "not read yet".
int KORLUMPublishServices::_NewUI = -1;
// 99 lies outside the valid modes 0 to 3 for the same reason.
int KORLUMPublishServices::_SimplifiedMode = 99;

KORLUMPublishServices::KORLUMPublishServices() = default;
// Nothing is copied here or in the assignment: the settings are static members, shared by the
// whole process.
KORLUMPublishServices::KORLUMPublishServices(const KORLUMPublishServices&) {}
KORLUMPublishServices& KORLUMPublishServices::operator=(const KORLUMPublishServices&) { return *this; }
KORLUMPublishServices::~KORLUMPublishServices() = default;

KORUnicodeString KORLUMPublishServices::GetForcedQoLoURL() { return KORUnicodeString(KORGetEnv("TQOLOER_FORCED_URL")); }

KORUnicodeString KORLUMPublishServices::GetQoLoURL() {
  KORUnicodeString url = GetForcedQoLoURL();
  // The ordinary address is looked up only when the forced one is missing or empty.
  if (url.GetLengthInChar() <= 0) url = KORUnicodeString(KORGetEnv("TQOLOER_URL"));
  return url;
}

int KORLUMPublishServices::IsPublishNewUI() {
  if (_NewUI != -1) return _NewUI;
  // Set before the lookup, so an unset variable also leaves a cached answer. Later changes to the
  // environment have no effect.
  _NewUI = 1;
  const char* value = KORGetEnv("_QOLO_ACTIVATE_NEW_UI");
  if (!value) return _NewUI;
  const KORUnicodeString text(value);
  // Only these three texts switch the panel off; any other value, an empty one included, leaves it
  // on.
  for (const char* off : {"0", "FALSE", "NO"})
    if (text == KORUnicodeString(off)) {
      _NewUI = 0;
      break;
    }
  return _NewUI;
}

int KORLUMPublishServices::IsDocumentAllowed() { return IsPublishNewUI(); }

bool KORLUMPublishServices::IsPublishCommandForced() { return false; }

bool KORLUMPublishServices::IsPublishCommandSupported() {
  if (KORNRXNavProviderFeatureServices::IsPublishOnLUMSupported() < 0) return false;
  if (KORAdpPublicSecurityServices::CheckAccess("", KORString("EXPORT")) < 0) return false;
  // The forced address does not count here: with only "TQOLOER_FORCED_URL" set the command is not
  // offered.
  const KORUnicodeString server(KORGetEnv("TQOLOER_URL"));
  const KORUnicodeString cas(KORGetEnv("TQOLOER_CAS_URL"));
  return server.GetLengthInChar() != 0 && cas.GetLengthInChar() != 0;
}

int KORLUMPublishServices::GetSimplifiedMode() {
  if (_SimplifiedMode != 99) return _SimplifiedMode;
  // The default is stored first, so each early return and each rejected number leaves 2 behind.
  _SimplifiedMode = 2;
  const char* value = KORGetEnv("PUBLISH_TO_QOLO_COMPRESSION");
  if (!value) return _SimplifiedMode;
  // A text without a leading number leaves the 0 it starts with.
  int mode = 0;
  KORUnicodeString(value).ConvertToNum(&mode, "%d");
  // The cast turns a negative number into a huge one, so one comparison checks both ends: "3"
  // gives 3, while "7" and "-1" keep 2.
  if (static_cast<unsigned>(mode) <= 3) _SimplifiedMode = mode;
  return _SimplifiedMode;
}
