/*
 * Starts programs as child processes and gathers their output and exit status. The local Run joins
 * the child to separate pipes, or a pseudo-terminal for standard error, and serves both RunKorhost
 * and RunProgram. RunKorhostOnTerminal has its own loop, because there one descriptor carries both
 * the output and the typed answers.
 */
#include "tests/korhost/KorhostProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/BoundedWait.h"

namespace {

KorhostRun Run(std::vector<std::string> argv, const KorhostEnv& env,
               const std::function<void(const std::string&, int)>& onError, bool terminal,
               const std::optional<std::string>& input) {
  int inPipe[2] = {-1, -1};
  // Without input the child keeps the standard input it inherits, and this pair stays at -1.
  if (input && pipe2(inPipe, O_CLOEXEC) != 0) return {};
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return {};
  if (terminal ? openpty(&errPipe[0], &errPipe[1], nullptr, nullptr, nullptr) != 0 : pipe2(errPipe, O_CLOEXEC) != 0)
    return {};
  // Prepared before the fork, so the child only rearranges descriptors and calls execve;
  // allocating there could hang on a lock that another thread held at the fork.
  std::vector<std::string> environment = ChildEnvironment(env);
  std::vector<char*> args = ExecPointers(argv);
  std::vector<char*> envp = ExecPointers(environment);

  const pid_t pid = fork();
  if (pid == 0) {
    if (input) dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // openpty takes no O_CLOEXEC flag, unlike pipe2, so the child closes both ends by hand;
    // descriptor 2 stays open as its copy.
    if (terminal) {
      close(errPipe[0]);
      close(errPipe[1]);
    }
    execve(args[0], args.data(), envp.data());
    // Reached only if execve failed. 127 is the shell's status for a command not found, and _exit
    // skips the test process's exit handlers.
    _exit(127);
  }
  // While the parent held a write end, reading would not reach the end of the output.
  close(outPipe[1]);
  close(errPipe[1]);
  if (input) {
    // Small texts only: the pipe takes them whole before the child reads.
    close(inPipe[0]);
    if (!input->empty() && write(inPipe[1], input->data(), input->size()) < 0) {}
    // Closing the last write end is what lets the child see the end of its input.
    close(inPipe[1]);
  }
  KorhostRun run;
  const auto limit = ForLoad(std::chrono::seconds(120));
  const ChildEnd end = CollectUntilExit(pid, {{outPipe[0], &run.out}, {errPipe[0], &run.err}}, limit,
                                        [&](std::size_t i) {
                                          // Index 1 is the error stream, second in the list above;
                                          // output on stream 0 does not call onError.
                                          if (i == 1 && onError) onError(run.err, pid);
                                        });
  close(outPipe[0]);
  close(errPipe[0]);
  run.exitStatus = end.exitStatus;
  if (end.killed) run.err += "\n[" + argv.front() + " did not end within " + Seconds(limit) + ": killed]\n";
  return run;
}

}  // namespace

KorhostRun RunKorhost(const std::vector<std::string>& arguments, const KorhostEnv& env,
                      const std::function<void(const std::string&, int)>& onError, bool terminal,
                      const std::optional<std::string>& input) {
  std::vector<std::string> argv{KORHOST_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Run(std::move(argv), env, onError, terminal, input);
}

KorhostRun RunProgram(const std::vector<std::string>& argv, const KorhostEnv& env,
                      const std::optional<std::string>& input) {
  return Run(argv, env, {}, false, input);
}

KorhostRun RunKorhostOnTerminal(const std::vector<std::string>& arguments, const KorhostEnv& env,
                                const std::function<std::optional<std::string>(const std::string&)>& answer,
                                std::chrono::milliseconds limit) {
  std::vector<std::string> argv{KORHOST_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = ChildEnvironment(env);
  std::vector<char*> args = ExecPointers(argv);
  std::vector<char*> envp = ExecPointers(environment);
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return {};
  if (pid == 0) {
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  KorhostRun run;
  // Overwritten, so the deadline and the message below use the same stretched limit.
  limit = ForLoad(limit);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Worked out anew each round against a fixed deadline, so a child that keeps printing gains no
    // time.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd fd = {terminal, POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) == 0) {
      kill(pid, SIGKILL);
      run.out += "\n[korhost did not end within " + Seconds(limit) + ": killed]\n";
      break;
    }
    char buffer[4096];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once korhost and everything it started closed the terminal
    run.out.append(buffer, static_cast<size_t>(n));
    if (answer)
      if (const auto line = answer(run.out)) {
        const std::string typed = *line + "\n";
        if (write(terminal, typed.data(), typed.size()) < 0) break;
      }
  }
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal, such as the SIGKILL above, has no exit code and gives -1.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
