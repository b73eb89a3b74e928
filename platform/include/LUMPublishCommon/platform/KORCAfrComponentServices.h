#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"

class KORICAfrComponent;

// The frame's registry of live components, and their creation from description files.
class ExportedByKORPlatform KORCAfrComponentServices {
 public:
  // The component registered under `instanceName`, with one reference for the caller; E_FAIL
  // and null when there is none.
  static HRESULT KORCAfrGetComponent(const KORString& instanceName, KORICAfrComponent*& component);

  // Builds the component named `componentName` in the description file (an XML file of the
  // frame's resources) and registers it under `instanceName`. `component` receives it with one
  // reference for the caller, or null on failure (missing or malformed file, no such component,
  // an instance name already in use). A registered component lives until the process ends.
  static HRESULT KORCAfrInstantiateComponent(const KORString& descriptionFile, const KORString& componentName,
                                             const KORString& instanceName, KORICAfrComponent*& component);
};
