#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"

class KORIPLMComponent;
class KORIType;

// Repository name meaning "the connected provider's default repository".
inline constexpr const char* KORPLMRepositoryName_Null = nullptr;

// Handle of a product-data type: the type of a component, or a type named in text. The handle
// is resolved against the open product session when it is built.
class ExportedByKORPlatform KORPLMTypeH {
 public:
  explicit KORPLMTypeH(KORIPLMComponent* component);
  KORPLMTypeH(const KORString& typeName, const char* repositoryName);
  KORPLMTypeH(const KORPLMTypeH& other);
  KORPLMTypeH& operator=(const KORPLMTypeH& other);
  ~KORPLMTypeH();

  // True when the handle names a type of the open session.
  bool IsValid() const;
  // The type as a knowledge type, with one reference for the caller; E_FAIL when not valid.
  HRESULT GetIType(KORIType*& type) const;
  // Name of the type; empty when not valid.
  KORString GetName() const;

 private:
  struct Impl;
  Impl* _Impl;
};
