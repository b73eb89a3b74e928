#pragma once
#include "LUMPublishCommon/webclient/KORILUMQoLoServicesCB.h"

/// @file
/// The empty implementation of the web-service client's callback.

/// @brief Empty receiver of the supported extensions: derive from it and override only what is
///   needed. Make it with `new` and give it back with Release().
class ExportedByLUMPublishCommon KORLUMQoLoServicesCBAdaptor : public KORILUMQoLoServicesCB {
 public:
  /// @brief Does nothing.
  /// @param extensions ignored.
  void onGetListOfSupportedExtensionCB(KORListValKORUnicodeString& extensions) override;
};
