#pragma once
#include "LUMPublishCommon/webclient/KORILUMQoLoServicesCB.h"

// Empty receiver: derive from it and override only what is needed.
class ExportedByLUMPublishCommon KORLUMQoLoServicesCBAdaptor : public KORILUMQoLoServicesCB {
 public:
  void onGetListOfSupportedExtensionCB(KORListValKORUnicodeString& extensions) override;
};
