#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"
#include "KORUnicodeString.h"

class KORIType;

// Knowledge services of the product-data navigation.
class ExportedByKORPlatform KORCkePLMNavPublicServices {
 public:
  // The knowledge type of that name, with one reference for the caller; E_FAIL and null when
  // there is no open session or no such type.
  static HRESULT RetrieveKnowledgeType(const KORString& typeName, KORIType*& type);
  // Name of the attribute that holds the owner of objects of this type (inherited from the base
  // types when the type sets none); empty for a null type.
  static KORUnicodeString GetOwnerAttributeName(KORIType* type);
};
