#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

/// @file
/// Occurrences in the product tree.

class KORIPLMNavReference;

/// The interface identifier of KORIPLMNavOccurrence.
extern ExportedByKORPlatform const IID IID_KORIPLMNavOccurrence;

/// @brief An occurrence: one place of a reference in the expanded product tree.
class ExportedByKORPlatform KORIPLMNavOccurrence : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORIPLMNavOccurrence.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORIPLMNavOccurrence".
  static const char* ClassName();

  /// @brief The reference shown at this place.
  /// @param[out] reference it, with one reference for the caller; null when unresolved.
  /// @return S_OK (look at `reference`).
  virtual HRESULT GetOccurrenceReference(KORIPLMNavReference*& reference) = 0;
};

/// A smart pointer to an occurrence.
using KORIPLMNavOccurrence_var = KORSmartPtr<KORIPLMNavOccurrence>;
