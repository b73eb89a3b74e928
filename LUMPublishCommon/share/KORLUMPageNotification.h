#pragma once
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// A script notification of the share page: "<name>=<payload>", the payload percent-encoded.
struct KORLUMPageNotification {
  KORUnicodeString Name;
  KORUnicodeString Payload;  // decoded
};

// Splits at the first "=" (a text without one is all name and no payload) and decodes the
// payload. The name is taken as it is.
KORLUMPageNotification KORLUMSplitPageNotification(const KORUnicodeString& text);

// Replaces, in this order and each over the result of the one before, the fifteen upper-case
// sequences the page encodes: %25 first, then %3A %2F %5B %5D %2C %20 %3C %3E %5E %5C %7B %7D %7C
// %22. Anything else stays.
void KORLUMPercentDecode(KORUnicodeString& payload);
