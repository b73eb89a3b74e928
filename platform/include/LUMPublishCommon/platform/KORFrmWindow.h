#pragma once
#include "KORBaseUnknown.h"
#include "KORString.h"

/// @file
/// Windows of the frame.

/// @brief A window of the frame's layout.
class ExportedByKORPlatform KORFrmWindow : public KORBaseUnknown {
 public:
  /// @brief A window with one reference, its maker's.
  /// @param name its name.
  explicit KORFrmWindow(const KORString& name);
  /// @brief Reached through Release().
  ~KORFrmWindow() override;

  /// @brief The window's name.
  /// @return it.
  const KORString& GetName() const { return _Name; }

 private:
  KORString _Name;
};
