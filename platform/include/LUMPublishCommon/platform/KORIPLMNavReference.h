#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

/// @file
/// Product references.

/// The interface identifier of KORIPLMNavReference.
extern ExportedByKORPlatform const IID IID_KORIPLMNavReference;

/// @brief The navigation side of a product reference: what instances and occurrences stand for.
class ExportedByKORPlatform KORIPLMNavReference : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORIPLMNavReference.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORIPLMNavReference".
  static const char* ClassName();

  /// @brief The instances aggregated under this reference.
  /// @return their number.
  virtual int GetInstanceCount() = 0;
};

/// A smart pointer to a reference.
using KORIPLMNavReference_var = KORSmartPtr<KORIPLMNavReference>;
