#pragma once
#include "KOROmxBaseArray.h"
#include "KORPlatformExport.h"
#include "KORSysTSUnicodeString.h"

/// @file
/// Arguments of an asynchronous GET.

/// @brief Arguments of an asynchronous HTTP GET; copied into the task that takes them.
class ExportedByKORPlatform KORAsyncHttpArgs {
 public:
  /// @brief Sets the address.
  /// @param address the absolute http or https address.
  void SetURL(const KORSysTSUnicodeString& address) { _URL = address; }
  /// @brief Sets the header lines, copied.
  /// @param lines each "Name: value" ending with CR LF.
  void SetRequestHeaders(const KOROmxBaseArray& lines) { _Headers.Copy(lines); }
  /// @brief The address.
  /// @return it.
  const KORSysTSUnicodeString& GetURL() const { return _URL; }
  /// @brief The header lines.
  /// @return them.
  const KOROmxBaseArray& GetRequestHeaders() const { return _Headers; }

 private:
  KORSysTSUnicodeString _URL;
  KOROmxBaseArray _Headers;
};
