#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

/// @file
/// Receivers of component events.

class KORMetaClass;

class KORCAfrComponentControllerArg;

/// The interface identifier of KORICAfrComponentController.
extern ExportedByKORPlatform const IID IID_KORICAfrComponentController;

/// @brief Receiver of a frame component's events. The frame calls it on the interactive thread, from
///   its event loop at the base level.
class ExportedByKORPlatform KORICAfrComponentController : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORICAfrComponentController.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORICAfrComponentController".
  static const char* ClassName();
  /// @brief The class description in the host's object dictionary.
  /// @return it, made on the first call, never freed.
  static KORMetaClass* MetaObject();

  /// @brief An event of the component.
  /// @param event the event; may be null.
  /// @return S_OK when the event was handled or ignored; a failure code tells the component that it
  ///   could not be handled.
  virtual HRESULT HandleEvent(KORCAfrComponentControllerArg* event) = 0;
};

/// A smart pointer to a component controller.
using KORICAfrComponentController_var = KORSmartPtr<KORICAfrComponentController>;
