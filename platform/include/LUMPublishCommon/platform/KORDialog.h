#pragma once
#include "KORCommand.h"

/// @file
/// Dialogs of the frame.

/// The style word of a dialog; a notification box combines an icon and its buttons.
using KORDlgStyle = unsigned int;
/// An OK button.
inline constexpr KORDlgStyle KORDlgNfyOK = 0x4000;               // an OK button
/// The information icon.
inline constexpr KORDlgStyle KORDlgNfyInformation = 0x4000000;   // information icon
/// The error icon.
inline constexpr KORDlgStyle KORDlgNfyError = 0x10000000;        // error icon

/// @brief Base of the frame's windows and dialogs. A dialog is a command of the frame: it ends through RequestDelayedDestruction like any other.
class ExportedByKORPlatform KORDialog : public KORCommand {
 public:
  /// @brief A dialog with one reference, the frame's.
  /// @param parent the window it belongs to; may be null.
  /// @param name its name.
  /// @param style its style word.
  KORDialog(KORDialog* parent, const KORString& name, KORDlgStyle style = 0);
  /// @brief Reached from the frame's delayed destruction.
  ~KORDialog() override;

  /// @brief The window it belongs to.
  /// @return it, without a reference; may be null.
  KORDialog* GetParentDialog() const;
  /// @brief The style word.
  /// @return it.
  KORDlgStyle GetStyle() const;

  /// @brief The class name.
  /// @return "KORDialog".
  const char* IsA() const override;
  /// @brief Whether the class is the named one or derives from it.
  /// @param className the name.
  /// @return true for "KORDialog" and its bases.
  bool IsAKindOf(const char* className) const override;
  /// @brief The class name.
  /// @return "KORDialog".
  static const char* ClassName();

 private:
  KORDialog* _Parent;
  KORDlgStyle _Style;
};
