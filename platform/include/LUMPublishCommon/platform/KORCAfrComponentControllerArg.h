#pragma once
#include "KORBaseUnknown.h"
#include "KORListValKORBaseUnknown_var.h"
#include "KORString.h"

/// @file
/// Events of frame components.

class KORICAfrComponent;

/// @brief An event of a frame component as its controller receives it: the event's name and its
///   values, boxed. A web viewer sends "JavaScriptNotification" (one boxed KORBinary: the bytes the
///   page sent), "NavigationError" (one boxed text: the reason) and "PanelClosed" (no values).
class ExportedByKORPlatform KORCAfrComponentControllerArg : public KORBaseUnknown {
 public:
  /// @brief An event with one reference, its maker's.
  /// @param eventId the event's name.
  /// @param arguments its boxed values, copied (each gets a reference).
  /// @param source the component that sent it; may be null; no reference is taken.
  KORCAfrComponentControllerArg(const KORString& eventId, const KORListValKORBaseUnknown_var& arguments,
                                KORICAfrComponent* source = nullptr);
  /// @brief Releases the values.
  ~KORCAfrComponentControllerArg() override;
  KORCAfrComponentControllerArg(const KORCAfrComponentControllerArg&) = delete;
  KORCAfrComponentControllerArg& operator=(const KORCAfrComponentControllerArg&) = delete;

  /// @brief The event's name.
  /// @return it.
  KORString GetEventID() const;
  /// @brief The event's values.
  /// @return a copy of the list (each element with a reference of its own).
  KORListValKORBaseUnknown_var GetEventArguments() const;
  /// @brief The component that sent the event.
  /// @return it, without a reference for the caller; may be null.
  KORICAfrComponent* GetSourceComponent() const;

 private:
  struct Impl;
  Impl* _Impl;
};
