#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"
#include "KORUnicodeString.h"

/// @file
/// Knowledge services of the product-data navigation.

class KORIType;

/// @brief Knowledge services of the product-data navigation.
class ExportedByKORPlatform KORCkePLMNavPublicServices {
 public:
  /// @brief A knowledge type by name.
  /// @param typeName its name, such as "NRXReference".
  /// @param[out] type it, with one reference for the caller; null on failure.
  /// @retval S_OK found.
  /// @retval E_FAIL there is no open session or no such type.
  static HRESULT RetrieveKnowledgeType(const KORString& typeName, KORIType*& type);
  /// @brief The attribute that holds the owner of objects of a type.
  /// @param type the type.
  /// @return its name (inherited from the base types when the type sets none); empty for a null type.
  static KORUnicodeString GetOwnerAttributeName(KORIType* type);
};
