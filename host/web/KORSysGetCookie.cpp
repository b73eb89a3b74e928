/*
 * Looks a cookie up in the shared store and hands its value over as a new[] array that the caller
 * must release with delete[].
 */
#include <LUMPublishCommon/platform/KORSysGetCookie.h>

#include <cstring>
#include <new>

#include "host/web/KORCookieStore.h"

int KORSysGetCookie(const char* address, const char* name, char** value, unsigned long) {
  if (value) *value = nullptr;
  if (!address || !name || !value) return -1;
  const auto found = KORCookieStore::ValueFor(address, name);
  if (!found) return -1;
  char* text = new (std::nothrow) char[found->size() + 1];
  if (!text) return -1;
  // The extra byte is the terminator.
  std::memcpy(text, found->c_str(), found->size() + 1);
  *value = text;
  return 0;
}
