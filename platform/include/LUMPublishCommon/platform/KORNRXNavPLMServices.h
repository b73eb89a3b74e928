#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

class KORIPLMComponent;
class KORPLMID;

// Identity services of the product data.
class ExportedByKORPlatform KORNRXNavPLMServices {
 public:
  // The identifier of a component (flags reserved, pass 0).
  static HRESULT GetPLMID(KORIPLMComponent* component, KORPLMID& id, int flags1, int flags2);
  // A component object for a stored identifier, with one reference for the caller; E_FAIL and
  // null when the open session stores no object of that identifier.
  static HRESULT CreateSimpleObj(const KORPLMID& id, KORIPLMComponent*& component);
};
