#pragma once
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// The header lines every call of a logged-on session sends before its own: the session token, no
// caching, and the answer wanted. Edits and uploads ask for UTF-8 JSON; the extension fetches
// for JSON.
inline KORUnicodeString KORLUMSessionTokenLine(const KORUnicodeString& token) {
  return KORUnicodeString("X_QOLO: ") + token + "\r\n";
}
inline constexpr const char kKORLUMNoCacheLine[] = "Cache-control: no-cache\r\n";
inline constexpr const char kKORLUMAcceptJsonUtf8Line[] = "Accept: application/json;charset=UTF-8\r\n";
inline constexpr const char kKORLUMAcceptJsonLine[] = "Accept: application/json\r\n";

// The failure of every call on a client without a server address.
inline constexpr const char kKORLUMNoServerText[] =
    "no community server address: give one to the constructor or set TQOLOER_URL";
