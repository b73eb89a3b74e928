#pragma once
#include <string>

#include "KORPlatformExport.h"

// A trace channel. Modules create theirs as global objects; the host lists the live channels in
// its object dictionary. A channel writes only when it is switched on: by a mode other than 0, or
// by naming it in KOR_TRACE (names separated by commas, or "all").
class ExportedByKORPlatform KORTrace {
 public:
  // `destination` is "STDERR" or "STDOUT"; `size` is the longest line written (longer ones are cut).
  KORTrace(const char* name, const char* description, int mode, const char* destination, int size);
  ~KORTrace();
  KORTrace(const KORTrace&) = delete;
  KORTrace& operator=(const KORTrace&) = delete;

  const char* Name() const { return _Name.c_str(); }
  const char* Description() const { return _Description.c_str(); }
  int Mode() const { return _Mode; }
  const char* Destination() const { return _Destination.c_str(); }
  int Size() const { return _Size; }

  bool IsOn() const;
  // One line "[name] text" to the destination when the channel is on.
  void Print(const char* text) const;

 private:
  std::string _Name;
  std::string _Description;
  int _Mode;
  std::string _Destination;
  int _Size;
};
