#pragma once
#include "KORDialog.h"
#include "KORUnicodeString.h"

/// @file
/// Notification boxes.

/// @brief A notification box: a message, a title and the buttons of its style.
class ExportedByKORPlatform KORDlgNotify : public KORDialog {
 public:
  /// @brief A box with one reference, the frame's; nothing is shown yet.
  /// @param parent the window it belongs to (KORApplicationFrame::GetMainWindow()).
  /// @param name its name, as the frame's journal shows it.
  /// @param style its icon and buttons, such as KORDlgNfyError | KORDlgNfyOK.
  KORDlgNotify(KORDialog* parent, const KORString& name, KORDlgStyle style);
  /// @brief Reached from the frame's delayed destruction.
  ~KORDlgNotify() override;

  /// @brief Shows the box and returns when the user closed it. The frame's event loop keeps turning
  ///   while the box is shown, as a nested turn: the host's own work goes on, module work waits.
  ///   Afterwards the caller hands the box to RequestDelayedDestruction.
  /// @param message the text.
  /// @param title the title.
  /// @return the name of the button chosen: "OK", or "Close" when the box was closed otherwise.
  KORString DisplayBlocked(const KORUnicodeString& message, const KORUnicodeString& title);

  /// @brief The class name.
  /// @return "KORDlgNotify".
  const char* IsA() const override;
  /// @brief Whether the class is the named one or derives from it.
  /// @param className the name.
  /// @return true for "KORDlgNotify" and its bases.
  bool IsAKindOf(const char* className) const override;
  /// @brief The class name.
  /// @return "KORDlgNotify".
  static const char* ClassName();
};
