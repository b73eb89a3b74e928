#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"

class KORPLMTypeH;

// Describes a product-data type given by its handle.
class ExportedByKORPlatform KORPLMTypeDescriptor {
 public:
  explicit KORPLMTypeDescriptor(const KORPLMTypeH& type);
  KORPLMTypeDescriptor(const KORPLMTypeDescriptor&) = delete;
  KORPLMTypeDescriptor& operator=(const KORPLMTypeDescriptor&) = delete;
  ~KORPLMTypeDescriptor();

  // S_OK and the name; E_FAIL and an empty name when the handle was not valid.
  HRESULT GetTypeName(KORString& name) const;
  // S_OK when the described type is `other` or derives from it, S_FALSE when not, E_FAIL when
  // either handle is not valid.
  HRESULT IsKindOf(const KORPLMTypeH& other) const;

 private:
  struct Impl;
  Impl* _Impl;
};
