#pragma once
#include "KORBaseUnknown.h"
#include "KORString.h"

// A window of the frame's layout.
class ExportedByKORPlatform KORFrmWindow : public KORBaseUnknown {
 public:
  explicit KORFrmWindow(const KORString& name);
  ~KORFrmWindow() override;

  const KORString& GetName() const { return _Name; }

 private:
  KORString _Name;
};
