#pragma once
#include "KOROmxBaseArray.h"
#include "KORPlatformExport.h"
#include "KORSysTSUnicodeString.h"

// Arguments of an asynchronous HTTP GET.
class ExportedByKORPlatform KORAsyncHttpArgs {
 public:
  void SetURL(const KORSysTSUnicodeString& address) { _URL = address; }
  // Header lines, each "Name: value" ending with CR LF.
  void SetRequestHeaders(const KOROmxBaseArray& lines) { _Headers.Copy(lines); }
  const KORSysTSUnicodeString& GetURL() const { return _URL; }
  const KOROmxBaseArray& GetRequestHeaders() const { return _Headers; }

 private:
  KORSysTSUnicodeString _URL;
  KOROmxBaseArray _Headers;
};
