#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// An X display of its own for a test of windows a person sees: Xvfb on a free display number with
// the openbox window manager (title bars, focus, the close a person asks for), and the xdotool
// and wmctrl commands that play the person's keyboard and window manager. Both servers end with
// the object.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Empty when the display runs; else what is missing, in words.
  const std::string& Problem() const { return _Problem; }
  const std::string& Name() const { return _Name; }  // ":N", for DISPLAY

  // A program run on the display; its standard output, and its exit status in `status`.
  std::string Command(const std::vector<std::string>& arguments, int* status = nullptr) const;

  // Every wait here takes its limit as ForLoad does: a loaded machine slows Xvfb, the window
  // manager and the browser alike.
  // The first visible window whose title matches the regular expression (xdotool's), once one is
  // there; empty when none came within the limit.
  std::string WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const;
  testing::AssertionResult WaitUntilGone(const std::string& window, std::chrono::milliseconds limit) const;
  bool HasWindow(const std::string& title) const;
  std::string Title(const std::string& window) const;
  // The visible windows with their titles, for a failure message.
  std::string Windows() const;
  // The window that has the keyboard now, and a wait for one to get it.
  std::string ActiveWindow() const;
  testing::AssertionResult WaitUntilActive(const std::string& window, std::chrono::milliseconds limit) const;
  // The person's keyboard in that window: it is raised and focused first (nothing is typed when
  // it cannot get the keyboard).
  void Keys(const std::string& window, const std::vector<std::string>& keys) const;
  void Type(const std::string& window, const std::string& text) const;
  // The window manager's close (the title bar's close button).
  void Close(const std::string& window) const;

 private:
  bool Activate(const std::string& window) const;

  pid_t _Server = -1;
  pid_t _WindowManager = -1;
  std::string _Name;
  std::string _Problem;
};
