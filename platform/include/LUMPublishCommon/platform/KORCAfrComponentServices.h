#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"

/// @file
/// The frame's registry of components.

class KORICAfrComponent;

/// @brief The frame's registry of live components, and their creation from description files.
class ExportedByKORPlatform KORCAfrComponentServices {
 public:
  /// @brief A registered component.
  /// @param instanceName the name it was registered under.
  /// @param[out] component it, with one reference for the caller; null when none.
  /// @retval S_OK found.
  /// @retval E_FAIL there is none.
  static HRESULT KORCAfrGetComponent(const KORString& instanceName, KORICAfrComponent*& component);

  /// @brief Builds a component from a description file (an XML file of the frame's resources) and
  ///   registers it. A registered component lives until the process ends.
  /// @param descriptionFile the file's name.
  /// @param componentName the component in it.
  /// @param instanceName the name to register it under.
  /// @param[out] component it, with one reference for the caller; null on failure (a missing or
  ///   malformed file, no such component, an instance name already in use).
  /// @return S_OK, or a failure code with a null component.
  static HRESULT KORCAfrInstantiateComponent(const KORString& descriptionFile, const KORString& componentName,
                                             const KORString& instanceName, KORICAfrComponent*& component);
};
