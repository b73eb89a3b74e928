#include "KORLUMQoLoServicesCBAdaptor.h"

void KORLUMQoLoServicesCBAdaptor::onGetListOfSupportedExtensionCB(KORListValKORUnicodeString&) {}
