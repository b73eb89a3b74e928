/*
 * Trace channels that list themselves in the object dictionary while they live and print short
 * lines to a standard stream. Whether a channel prints is decided anew at each call, from its mode
 * or the KOR_TRACE environment variable.
 */
#include <LUMPublishCommon/platform/KORTrace.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/base/KORPrintable.h"
#include "host/objectmodel/KORObjectDictionaryState.h"

KORTrace::KORTrace(const char* name, const char* description, int mode, const char* destination, int size)
    : _Name(name ? name : ""),
      _Description(description ? description : ""),
      _Mode(mode),
      _Destination(destination ? destination : "STDERR"),
      _Size(size) {
  KORObjectDictionaryState& d = KORDictionary();
  d.traces.push_back(this);
  d.entries.push_back("trace " + _Name);
}

// Drops the pointer before it dangles; the line in the entries stays as a record.
KORTrace::~KORTrace() {
  auto& traces = KORDictionary().traces;
  traces.erase(std::remove(traces.begin(), traces.end(), this), traces.end());
}

bool KORTrace::IsOn() const {
  if (_Mode != 0) return true;
  const char* setting = std::getenv("KOR_TRACE");
  if (!setting) return false;
  const std::string_view names(setting);
  if (names == "all") return true;
  // Whole names between commas are compared: "a,b" gives "a" from 0 to 1, then "b" from 2 to 3,
  // and start = 4 ends the loop.
  for (std::size_t start = 0; start <= names.size();) {
    const std::size_t end = std::min(names.find(',', start), names.size());
    if (names.substr(start, end - start) == _Name) return true;
    start = end + 1;
  }
  return false;
}

void KORTrace::Print(const char* text) const {
  if (!text || !IsOn()) return;
  // Any destination other than STDOUT goes to stderr.
  std::FILE* out = _Destination == "STDOUT" ? stdout : stderr;
  const std::size_t limit = _Size > 0 ? static_cast<std::size_t>(_Size) : 1024;
  // A trace may carry what a server sent: it reaches the terminal as one inert line.
  std::string line = KORPrintable(text);
  if (line.size() > limit) {
    // With a limit of 4, "abc" plus a two-byte character is cut to 3 bytes.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    line.resize(cut);
  }
  std::fprintf(out, "[%s] %s\n", _Name.c_str(), line.c_str());
}
