#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

#include "host/frame/viewers/chromium/KORChromiumIdentity.h"
#include "host/frame/viewers/chromium/KORChromiumProfile.h"

// One chromium process started for the DevTools protocol on a pipe, in a process group of its own,
// with a fresh profile directory, only the environment it needs, and its sandbox on: as a user of
// its own when the host runs as root (KORChromiumIdentity). Internal to the Chromium
// viewer, and exported for tests that drive a page of their own the way the host does.
class ExportedByKORPlatform KORChromiumProcess {
 public:
  struct Launch {
    std::string executable;  // empty: KOR_CHROMIUM, then the program for the page (KORChromiumProgram)
    bool visible = false;
    int width = 1100, height = 800;
    bool appWindow = false;  // a window of its own, without address bar or tabs (visible only)
    int x = -1, y = -1;      // where the window opens; -1: where the window manager puts it
    // Hidden only: keeps the software rasterizer for a page that draws 3D (WebGL), at the cost
    // of a GPU process without its sandbox. A window always has it.
    bool webgl = false;
  };

  KORChromiumProcess() = default;
  ~KORChromiumProcess();  // Stop()
  KORChromiumProcess(const KORChromiumProcess&) = delete;
  KORChromiumProcess& operator=(const KORChromiumProcess&) = delete;

  // Starts the browser. On success the host's ends of the pipe are CommandFd (the browser reads
  // it) and EventFd (the browser writes it), both close-on-exec. On failure `error` says what a
  // person can do about it.
  bool Start(const Launch& launch, std::string& error);

  int CommandFd() const { return _CommandFd; }
  int EventFd() const { return _EventFd; }
  pid_t Pid() const { return _Pid; }
  // The browser's folder (its profile inside); removed by Stop.
  const std::string& ProfileDirectory() const { return _Folder.Folder(); }
  // Who the browser runs as, in words (KORChromiumIdentity::RunsAs).
  std::string RunsAs() const;

  // True while the browser process has not ended (an ended one is reaped by Stop).
  bool IsRunning() const;
  // Waits up to `limit` for the browser to end by itself; true when it did.
  bool WaitForExit(std::chrono::milliseconds limit);
  // Ends the browser and everything in its process group, reaps it, closes the pipe and removes
  // the profile directory. The profile is thrown away, so the browser gets only `grace` to end
  // after SIGTERM before the group is killed. Safe to call more than once.
  void Stop(std::chrono::milliseconds grace = kStopGrace);
  static constexpr std::chrono::milliseconds kStopGrace{3000};

  // For a host about to exit: ends the browser's process group at once and leaves the rest to a
  // small detached cleaner, which removes the browser's folder once the group is gone (the leader
  // is reaped when the host has exited), and holds the browser's own user id until then. The
  // cleaner ends nothing and removes only that folder, by the name the host gave it. The host does
  // not wait for the browser's teardown or the folder's removal. Falls back to Stop() when the
  // cleaner cannot be started.
  void StopForExit();

  // The last lines the browser wrote to its standard error, for a start-up failure.
  std::string StderrTail(std::size_t lines = 8) const;

  // The executable that Start would run for `configured` and a page shown or not; empty when
  // there is none.
  static std::string FindExecutable(const std::string& configured, bool visible);
  // The program started last ("chromium-headless-shell"), as the journal names it.
  const std::string& Program() const { return _Program; }

 private:
  std::vector<std::string> Arguments(const Launch& launch, const std::string& executable) const;
  void ClosePipe();

  pid_t _Pid = -1;
  std::string _Program;
  int _CommandFd = -1;
  int _EventFd = -1;
  KORChromiumIdentity _Identity;
  KORChromiumProfile _Folder;
};
