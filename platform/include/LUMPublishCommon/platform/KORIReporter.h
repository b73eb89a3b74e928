#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"
#include "KORUnicodeString.h"

extern ExportedByKORPlatform const IID IID_KORIReporter;

// Collects the messages of a product-data operation (what could not be done and why).
class ExportedByKORPlatform KORIReporter : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  virtual void AddMessage(const KORUnicodeString& message) = 0;
  virtual int GetMessageCount() = 0;
  // 1-based; empty outside 1..GetMessageCount().
  virtual KORUnicodeString GetMessage(int position) = 0;
};

using KORIReporter_var = KORSmartPtr<KORIReporter>;
