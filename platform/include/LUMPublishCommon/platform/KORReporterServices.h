#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

class KORIReporter;

class ExportedByKORPlatform KORReporterServices {
 public:
  // A new empty reporter, with one reference for the caller.
  static HRESULT CreateNewReporter(KORIReporter*& reporter);
};
