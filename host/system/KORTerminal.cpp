#include "host/system/KORTerminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

KORTerminal::KORTerminal() : _Fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {
  if (_Fd >= 0 && !::isatty(_Fd)) {
    ::close(_Fd);
    _Fd = -1;
  }
}

KORTerminal::~KORTerminal() {
  if (_Fd >= 0) ::close(_Fd);
}

bool KORTerminal::Ask(const std::string& prompt, bool echo, std::string& answer) {
  Write(prompt);
  termios saved{};
  const bool restore = !echo && ::tcgetattr(_Fd, &saved) == 0;
  if (restore) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(_Fd, TCSAFLUSH, &quiet);
  }
  const bool ok = ReadLine(answer);
  if (restore) ::tcsetattr(_Fd, TCSAFLUSH, &saved);
  return ok;
}

void KORTerminal::Write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(_Fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

bool KORTerminal::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(_Fd, &c, 1);
    if (n <= 0) return !line.empty();
    if (c == '\n') return true;
    if (c != '\r') line += c;
    if (line.size() > 4096) return false;
  }
}
