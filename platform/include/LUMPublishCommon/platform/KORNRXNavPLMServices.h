#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Identity services of the product data.

class KORIPLMComponent;
class KORPLMID;

/// @brief Identity services of the product data.
class ExportedByKORPlatform KORNRXNavPLMServices {
 public:
  /// @brief The identifier of a component.
  /// @param component the component.
  /// @param[out] id its identifier.
  /// @param flags1 reserved, 0.
  /// @param flags2 reserved, 0.
  /// @retval S_OK written.
  /// @retval E_INVALIDARG the component is null or not of the product data.
  static HRESULT GetPLMID(KORIPLMComponent* component, KORPLMID& id, int flags1, int flags2);
  /// @brief A component object for a stored identifier.
  /// @param id the identifier.
  /// @param[out] component it, with one reference for the caller; null on failure.
  /// @retval S_OK made.
  /// @retval E_FAIL the open session stores no object of that identifier.
  static HRESULT CreateSimpleObj(const KORPLMID& id, KORIPLMComponent*& component);
};
