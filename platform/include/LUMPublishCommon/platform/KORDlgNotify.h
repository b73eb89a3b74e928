#pragma once
#include "KORDialog.h"
#include "KORUnicodeString.h"

// A notification box: a message, a title and the buttons of its style.
class ExportedByKORPlatform KORDlgNotify : public KORDialog {
 public:
  KORDlgNotify(KORDialog* parent, const KORString& name, KORDlgStyle style);
  ~KORDlgNotify() override;

  // Shows the box and returns when the user closed it, answering the name of the button chosen
  // ("OK", or "Close" when the box was closed otherwise). The frame's event loop keeps turning
  // while the box is shown, as a nested turn: the host's own work goes on, module work waits.
  // Afterwards the caller hands the box to RequestDelayedDestruction.
  KORString DisplayBlocked(const KORUnicodeString& message, const KORUnicodeString& title);

  const char* IsA() const override;
  bool IsAKindOf(const char* className) const override;
  static const char* ClassName();
};
