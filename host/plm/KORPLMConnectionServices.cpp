// Connection, provider features, access rights and the navigation unlocker.
#include <LUMPublishCommon/platform/KORAdpPublicSecurityServices.h>
#include <LUMPublishCommon/platform/KORNRXNavConnectionServices.h>
#include <LUMPublishCommon/platform/KORNRXNavProviderFeatureServices.h>
#include <LUMPublishCommon/platform/KORPLMExtendedNavigationUnlocker.h>

#include "host/plm/KORPLMHostState.h"


// On failure the name is emptied too, so the caller is not left with an earlier one.
HRESULT KORNRXNavConnectionServices::GetConnectedProvider(KORString& providerName) {
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  if (!db || !db->ProviderName) {
    providerName = KORString();
    return E_FAIL;
  }
  providerName = KORString(*db->ProviderName);
  return S_OK;
}

// A provider must be connected as well, since PublishSupported starts out true in a new database.
HRESULT KORNRXNavProviderFeatureServices::IsPublishOnLUMSupported() {
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  return db && db->ProviderName && db->PublishSupported ? S_OK : E_FAIL;
}

HRESULT KORAdpPublicSecurityServices::CheckAccess(const char*, const KORString& right) {
  // Counted before the decision, so refused checks are included.
  ++KORPLMState().Records.AccessChecks;
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  // The right must match an entry exactly; without a current database access is denied.
  return db && db->AccessRights.count(right.Str()) ? S_OK : E_ACCESSDENIED;
}

// Counts as active from construction to destruction, so overlapping unlockers add up.
KORPLMExtendedNavigationUnlocker::KORPLMExtendedNavigationUnlocker(int mode) : _Mode(mode) {
  ++KORPLMState().ActiveUnlockers;
}

KORPLMExtendedNavigationUnlocker::~KORPLMExtendedNavigationUnlocker() { --KORPLMState().ActiveUnlockers; }
