#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"

/// @file
/// Handles of product-data types.

class KORIPLMComponent;
class KORIType;

/// The repository name meaning "the connected provider's default repository".
inline constexpr const char* KORPLMRepositoryName_Null = nullptr;

/// @brief A handle of a product-data type: the type of a component, or a type named in text. The
///   handle is resolved against the open product session when it is built.
class ExportedByKORPlatform KORPLMTypeH {
 public:
  /// @brief The type of a component.
  /// @param component the component; null gives a handle that is not valid.
  explicit KORPLMTypeH(KORIPLMComponent* component);
  /// @brief A type named in text.
  /// @param typeName its name, such as "Generic Document".
  /// @param repositoryName KORPLMRepositoryName_Null.
  KORPLMTypeH(const KORString& typeName, const char* repositoryName);
  /// @brief A copy.
  /// @param other the handle copied.
  KORPLMTypeH(const KORPLMTypeH& other);
  /// @brief Takes a copy.
  /// @param other the handle copied.
  /// @return this handle.
  KORPLMTypeH& operator=(const KORPLMTypeH& other);
  /// @brief Frees the handle.
  ~KORPLMTypeH();

  /// @brief Whether the handle names a type of the open session.
  /// @return true when it does.
  bool IsValid() const;
  /// @brief The type as a knowledge type.
  /// @param[out] type it, with one reference for the caller; null on failure.
  /// @retval S_OK given.
  /// @retval E_FAIL the handle is not valid.
  HRESULT GetIType(KORIType*& type) const;
  /// @brief The type's name.
  /// @return it; empty when not valid.
  KORString GetName() const;

 private:
  struct Impl;
  Impl* _Impl;
};
