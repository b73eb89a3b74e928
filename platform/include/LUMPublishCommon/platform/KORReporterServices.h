#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Making reporters.

class KORIReporter;

/// @brief Makes reporters for product-data operations.
class ExportedByKORPlatform KORReporterServices {
 public:
  /// @brief A new empty reporter.
  /// @param[out] reporter it, with one reference for the caller; null on failure.
  /// @retval S_OK made.
  /// @retval E_OUTOFMEMORY no memory.
  static HRESULT CreateNewReporter(KORIReporter*& reporter);
};
