#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"
#include "KORUnicodeString.h"

/// @file
/// Messages of product-data operations.

/// The interface identifier of KORIReporter.
extern ExportedByKORPlatform const IID IID_KORIReporter;

/// @brief Collects the messages of a product-data operation (what could not be done and why).
class ExportedByKORPlatform KORIReporter : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORIReporter.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORIReporter".
  static const char* ClassName();

  /// @brief Adds a message.
  /// @param message the text.
  virtual void AddMessage(const KORUnicodeString& message) = 0;
  /// @brief The number of messages.
  /// @return it.
  virtual int GetMessageCount() = 0;
  /// @brief A message.
  /// @param position 1 to GetMessageCount().
  /// @return it; empty out of range.
  virtual KORUnicodeString GetMessage(int position) = 0;
};

/// A smart pointer to a reporter.
using KORIReporter_var = KORSmartPtr<KORIReporter>;
