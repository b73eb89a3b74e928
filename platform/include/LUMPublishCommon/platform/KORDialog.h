#pragma once
#include "KORCommand.h"

// Style words of dialogs. A notification box combines an icon and its buttons.
using KORDlgStyle = unsigned int;
inline constexpr KORDlgStyle KORDlgNfyOK = 0x4000;               // an OK button
inline constexpr KORDlgStyle KORDlgNfyInformation = 0x4000000;   // information icon
inline constexpr KORDlgStyle KORDlgNfyError = 0x10000000;        // error icon

// Base of the frame's windows and dialogs. A dialog is a command of the frame: it ends through
// RequestDelayedDestruction like any other.
class ExportedByKORPlatform KORDialog : public KORCommand {
 public:
  KORDialog(KORDialog* parent, const KORString& name, KORDlgStyle style = 0);
  ~KORDialog() override;

  KORDialog* GetParentDialog() const;
  KORDlgStyle GetStyle() const;

  const char* IsA() const override;
  bool IsAKindOf(const char* className) const override;
  static const char* ClassName();

 private:
  KORDialog* _Parent;
  KORDlgStyle _Style;
};
