/*
 * Builds the share page's address from the server's, adding a slash only where missing.
 */
#include "LUMPublishCommon/share/KORLUMSharePageAddress.h"

KORUnicodeString KORLUMSharePageAddress(const KORUnicodeString& serverAddress) {
  KORUnicodeString page = serverAddress;
  // Must come before LastChar, which needs a character to look at.
  if (page.IsEmpty()) return page;
  if (page.LastChar() != U'/') page += "/";
  page += "?page=sharefromkoradev";
  return page;
}
