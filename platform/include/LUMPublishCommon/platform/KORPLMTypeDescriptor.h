#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"

/// @file
/// Descriptions of product-data types.

class KORPLMTypeH;

/// @brief Describes a product-data type given by its handle.
class ExportedByKORPlatform KORPLMTypeDescriptor {
 public:
  /// @brief A descriptor.
  /// @param type the handle of the type.
  explicit KORPLMTypeDescriptor(const KORPLMTypeH& type);
  KORPLMTypeDescriptor(const KORPLMTypeDescriptor&) = delete;
  KORPLMTypeDescriptor& operator=(const KORPLMTypeDescriptor&) = delete;
  /// @brief Frees the descriptor.
  ~KORPLMTypeDescriptor();

  /// @brief The type's name.
  /// @param[out] name it; empty when the handle was not valid.
  /// @retval S_OK written.
  /// @retval E_FAIL the handle was not valid.
  HRESULT GetTypeName(KORString& name) const;
  /// @brief Whether the described type is another or derives from it.
  /// @param other the other type's handle.
  /// @retval S_OK it is.
  /// @retval S_FALSE it is not.
  /// @retval E_FAIL either handle is not valid.
  HRESULT IsKindOf(const KORPLMTypeH& other) const;

 private:
  struct Impl;
  Impl* _Impl;
};
