/*
 * Starts an in-process devserver with a single user and exports its addresses and logon data as
 * environment variables, which programs started later through RunProgram inherit. A logon fills
 * the shared cookie store, and only after it does a written cookie jar carry a session for curl.
 * RunProgram spawns a process, drains its stdout and reaps it, so its time and peak memory are
 * those of the whole process.
 */
#include "BenchSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <LUMPublishCommon/platform/WebLogonPanel.h>

#include "devserver/RandomToken.h"
#include "host/web/KORCookieStore.h"

extern char** environ;

BenchServer::BenchServer(const std::string& dataDir) {
  const std::string password = devserver::randomToken("pw-");
  devserver::Options options;
  options.users = {{kUser, password}};
  options.dataDir = dataDir;
  options.recordBodyLimit = 4096;  // the bench uploads hundreds of MiB; keep only their sizes
  _Server = std::make_unique<devserver::DevServer>(options);
  ::setenv("TQOLOER_URL", community().c_str(), 1);
  ::setenv("TQOLOER_CAS_URL", _Server->casUrl().c_str(), 1);
  ::setenv("KOR_LOGON_USER", kUser, 1);
  ::setenv("KOR_LOGON_PASSWORD", password.c_str(), 1);
}

BenchServer::~BenchServer() {
  for (const std::string& file : _Files) std::filesystem::remove(file);
}

bool BenchServer::LogOn() {
  const std::string login = _Server->casUrl() + "cas/login?service=" + community() + "api/passport/login";
  WebLogonPanel panel;
  return panel.LoginCas(login.c_str(), nullptr, nullptr, nullptr) == 0;
}

std::string BenchServer::WriteCookieJar() {
  // mkstemp overwrites the XXXXXX in place, so path names the real file afterwards.
  std::string path = (std::filesystem::temp_directory_path() / "lum-bench-jar-XXXXXX").string();
  const int fd = ::mkstemp(path.data());  // mode 0600
  if (fd < 0) return "";
  std::string jar = "# Netscape HTTP Cookie File\n";
  for (const KORCookie& c : KORCookieStore::List()) {
    // Seven tab-separated fields per cookie; curl takes a line starting with #HttpOnly_ as a
    // cookie, not as a comment.
    jar += (c.httpOnly ? "#HttpOnly_" : "") + c.domain + "\t" + (c.includeSubdomains ? "TRUE" : "FALSE") + "\t" +
           c.path + "\t" + (c.secure ? "TRUE" : "FALSE") + "\t" + std::to_string(c.expires) + "\t" + c.name + "\t" +
           c.value + "\n";
  }
  const bool written = ::write(fd, jar.data(), jar.size()) == static_cast<ssize_t>(jar.size());
  ::close(fd);
  // Recorded even after a short write, so the destructor removes a partial jar too.
  _Files.push_back(path);
  return written ? path : "";
}

int RunProgram(const std::vector<std::string>& argv, std::string* output, double* seconds, long* peakKiB) {
  int pipeEnds[2];
  // Close-on-exec leaves the child only the copy that dup2 puts on its stdout.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[4096];
  // Read to end of file before waiting: a child that fills the pipe would otherwise block and
  // never exit. End of file comes only because the parent's own write end is closed above.
  for (ssize_t n; spawned == 0 && ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR));)
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeEnds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child, not a maximum over all children so far.
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (peakKiB) *peakKiB = usage.ru_maxrss;
  if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (output) *output = std::move(text);
  // Exit code 3 gives 3; death by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ProgramDirectory() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}
