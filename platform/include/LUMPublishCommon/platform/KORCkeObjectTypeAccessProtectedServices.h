#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Type tests on knowledge objects.

class KORBaseUnknown;
class KORIType;

/// @brief Type tests on knowledge objects.
class ExportedByKORPlatform KORCkeObjectTypeAccessProtectedServices {
 public:
  /// @brief Whether an object is of a type.
  /// @param object the object.
  /// @param type the type (KORCkePLMNavPublicServices::RetrieveKnowledgeType).
  /// @param[out] supports whether the object's type is `type` or derives from it.
  /// @retval S_OK answered.
  /// @retval E_INVALIDARG the object or the type is null or not of the product data (`supports` false).
  static HRESULT DoesObjectSupportsType(KORBaseUnknown* object, KORIType* type, bool& supports);
};
