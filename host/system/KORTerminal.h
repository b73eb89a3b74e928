#pragma once
#include <string>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// The process's controlling terminal, for questions a person answers there (a password, a yes or
// no): the person's own terminal even when standard input and output are pipes. Not open when the
// process has none (a script, a service, CI). Interactive thread only.
class ExportedByKORPlatform KORTerminal {
 public:
  KORTerminal();
  ~KORTerminal();
  KORTerminal(const KORTerminal&) = delete;
  KORTerminal& operator=(const KORTerminal&) = delete;
  bool IsOpen() const { return _Fd >= 0; }

  // Writes the prompt and reads one line (without its line end); without `echo` the typed text is
  // not shown. False when no line came (end of input, or a line beyond 4096 bytes).
  bool Ask(const std::string& prompt, bool echo, std::string& answer);

 private:
  void Write(const std::string& text);
  bool ReadLine(std::string& line);

  int _Fd;
};
