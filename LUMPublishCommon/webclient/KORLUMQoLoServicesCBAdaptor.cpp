/*
 * Does nothing with the notice and leaves the list unchanged.
 */
#include "LUMPublishCommon/webclient/KORLUMQoLoServicesCBAdaptor.h"

void KORLUMQoLoServicesCBAdaptor::onGetListOfSupportedExtensionCB(KORListValKORUnicodeString&) {}
