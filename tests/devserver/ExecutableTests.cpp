// The devserver program: its address lines, a login through it, a log free of secrets, and a
// clean stop on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/devserver/DevServerFixture.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificates.h"

// POSIX leaves this declaration to the program; ChildServer copies the variables from here into
// the child's environment.
extern char** environ;

namespace devserver_test {
namespace {

// The program as a child process of this test, its stdout on a pipe and its stderr in a file.
class ChildServer {
 public:
  // The arguments are taken by value because the program path is put in front of them and argv
  // needs writable characters that live until the spawn.
  ChildServer(std::vector<std::string> args, const std::string& stderrFile, std::vector<std::string> extraEnv = {}) {
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that adddup2 makes as stdout
    // does not inherit the flag. The parent closes its own write end after the spawn, so readLine
    // meets end of file once the child is gone.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    args.insert(args.begin(), DEVSERVER_EXECUTABLE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    // Settings for the program in the tester's own environment are dropped, so that only extraEnv
    // can supply them and a case such as "no password anywhere" holds on every machine.
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("KOR_DEVSERVER_", 0) != 0) env.emplace_back(*e);
    for (auto& e : extraEnv) env.push_back(e);
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, since a growing vector may move its strings
    // and leave earlier pointers dangling.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int rc = posix_spawn(&_Pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    _Out = out[0];
    if (rc != 0) throw std::runtime_error("cannot start the devserver program");
  }

  ~ChildServer() {
    // After waitExit the id is -1, so a process that has already been reaped, whose number may
    // belong to another by now, is not killed here.
    if (_Pid > 0) {
      ::kill(_Pid, SIGKILL);
      // Reaps the killed child, which would otherwise stay a zombie until the tests end.
      waitpid(_Pid, nullptr, 0);
    }
    ::close(_Out);
  }

  // Reads a line of stdout, waiting at most a bound so a broken program fails instead of hanging.
  std::string readLine() {
    // Reading one byte at a time leaves what follows the newline in the pipe for the next call.
    // The 20 s bound applies to each byte; on a timeout or end of file the text so far is
    // returned, possibly empty.
    std::string line;
    char c;
    for (;;) {
      pollfd p{_Out, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0 || ::read(_Out, &c, 1) != 1 || c == '\n') return line;
      line += c;
    }
  }

  // Sends the signal and answers the exit status (-1 unless it exited normally).
  int stopWith(int signal) {
    ::kill(_Pid, signal);
    return waitExit();
  }

  // A program that does not end within 10 s is killed, and the test is told.
  int waitExit() {
    const ChildEnd end = WaitForExit(_Pid, std::chrono::seconds(10));
    // The child has been waited for, so the destructor must not signal this id again.
    _Pid = -1;
    if (end.killed) ADD_FAILURE() << "the devserver did not end within 10 s: killed";
    return end.exitStatus;
  }

 private:
  pid_t _Pid = -1;
  int _Out = -1;
};

std::string contents(const std::string& file) {
  std::ifstream in(file);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The address of a ready line "<label><host><port>/", or "" when the line has another form.
std::string announcedAddress(const std::string& line, const std::string& label, const std::string& host) {
  if (line.rfind(label + host, 0) != 0 || line.size() < label.size() + host.size() + 2 || line.back() != '/') return "";
  const std::string port = line.substr(label.size() + host.size(), line.size() - label.size() - host.size() - 1);
  if (port.find_first_not_of("0123456789") != std::string::npos) return "";
  return line.substr(label.size());
}

TEST(DevServerProgram, PrintsItsAddressesServesAndStopsOnSigterm) {
  TempDir dir;
  const std::string log = (dir.path() / "stderr.txt").string();
  const std::string password = "p4ss from the environment";
  // The user is given without a password, which comes from the environment instead.
  ChildServer child({"--user", "carol", "--login-form", "alternate", "--data-dir", (dir.path() / "data").string()},
                    log, {"KOR_DEVSERVER_PASSWORD=" + password});
  const std::string casLine = child.readLine(), communityLine = child.readLine();
  const std::string casUrl = announcedAddress(casLine, "CAS ", "http://127.0.0.1:");
  ASSERT_FALSE(casUrl.empty()) << casLine;
  const std::string communityUrl = announcedAddress(communityLine, "COMMUNITY ", "http://127.0.0.2:");
  ASSERT_FALSE(communityUrl.empty()) << communityLine;

  CurlSession browser;
  HttpAnswer page = browser.get(communityUrl + "api/passport/login", true);
  auto form = findLoginForm(page.body);
  ASSERT_TRUE(form);
  // The hidden fields go back with the form as a browser would send them, and the visible field
  // names are read from the page because this run uses the alternate form.
  Fields fields = form->hidden;
  fields.emplace_back(form->userField, "carol");
  fields.emplace_back(form->passwordField, password);
  HttpAnswer done = browser.postForm(resolveAction(page.effectiveUrl, form->action), fields, true);
  EXPECT_EQ(done.header("Qolo-Auth-Ok"), "1");
  // The browser is already logged on to the CAS, so this request is redirected at once with a new
  // ticket. The redirect is not followed, which leaves the ticket unused for the request below and
  // its text known for the log check.
  std::string ticket = browser.get(casUrl + "cas/login?service=" + communityUrl + "api/passport/login")
                           .header("Location").value_or("");
  ticket = ticket.substr(ticket.find("ticket=") + 7);
  EXPECT_EQ(browser.get(communityUrl + "api/passport/login?ticket=" + ticket).status, 200);
  std::string token = browser.get(communityUrl + "api/index/tk").header("X-QOLO").value_or("");
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(browser.get(communityUrl + "api/media/getsupportedfileextensionspertype", false, {"X_QOLO: " + token}).status,
            200);

  // Stopping comes before reading the log, so the program has ended and writes nothing more to it.
  EXPECT_EQ(child.stopWith(SIGTERM), 0);
  std::string logged = contents(log);
  EXPECT_NE(logged.find("community GET /api/passport/login?ticket=*** 200"), std::string::npos) << logged;
  EXPECT_NE(logged.find("cas POST /cas/login;jsessionid="), std::string::npos) << logged;
  // A missing cookie becomes "?", which also occurs in the logged login address, so its absence
  // fails the test instead of passing unnoticed.
  for (const std::string& secret : {password, ticket, token, browser.cookie("CASTGC").value_or("?"),
                                    browser.cookie("QOLOSESSION").value_or("?")})
    EXPECT_EQ(logged.find(secret), std::string::npos) << "secret in the log: " << secret;
}

TEST(DevServerProgram, SecondCommunityGetsALineOfItsOwnAndServesItsSharePage) {
  TempDir dir;
  ChildServer child({"--user", "hal:pw", "--second-community"}, (dir.path() / "stderr.txt").string());
  ASSERT_EQ(child.readLine().rfind("CAS ", 0), 0u);
  std::string first = child.readLine(), second = child.readLine();
  ASSERT_FALSE(announcedAddress(first, "COMMUNITY ", "http://127.0.0.2:").empty()) << first;
  const std::string secondUrl = announcedAddress(second, "COMMUNITY2 ", "http://127.0.0.3:");
  ASSERT_FALSE(secondUrl.empty()) << second;
  CurlSession browser;
  HttpAnswer page = browser.get(secondUrl + "?page=sharefromkoradev");
  EXPECT_EQ(page.status, 200);
  // The first 10 characters are "COMMUNITY " with its space; the rest is the first instance's
  // address.
  EXPECT_NE(page.body.find(first.substr(10)), std::string::npos) << "lists the first instance too";
  EXPECT_EQ(child.stopWith(SIGTERM), 0);
}

TEST(DevServerProgram, ServesHttpsWithTheGivenCertificateAndRefusesHalfOrBadOnes) {
  // Two independent sets: the second supplies a valid key that does not belong to the first one's
  // certificate.
  const TestCertificates certificates, other;
  ASSERT_TRUE(certificates.ok() && other.ok());
  TempDir dir;
  const std::string log = (dir.path() / "stderr.txt").string();
  {
    ChildServer child({"--user", "hana:pw", "--tls-cert", certificates.serverCertificate(), "--tls-key",
                       certificates.serverKey()},
                      log);
    const std::string casLine = child.readLine(), communityLine = child.readLine();
    const std::string casUrl = announcedAddress(casLine, "CAS ", "https://127.0.0.1:");
    ASSERT_FALSE(casUrl.empty()) << casLine;
    ASSERT_FALSE(announcedAddress(communityLine, "COMMUNITY ", "https://127.0.0.2:").empty()) << communityLine;
    CurlSession browser;
    // Without this the client would reject the server, whose certificate the system's authorities
    // do not know.
    browser.trustCaFile(certificates.caFile());
    EXPECT_EQ(browser.get(casUrl + "cas/login").status, 200);
    EXPECT_EQ(child.stopWith(SIGTERM), 0);
  }
  {
    ChildServer child({"--user", "hana:pw", "--tls-cert", certificates.serverCertificate()}, log);
    EXPECT_NE(child.waitExit(), 0) << "a certificate without its key";
  }
  {
    ChildServer child({"--user", "hana:pw", "--tls-cert", certificates.serverCertificate(), "--tls-key", other.serverKey()},
                      log);
    EXPECT_EQ(child.waitExit(), 1);
    // Each start truncates the log file, so this text comes from the mismatched pair and not from
    // the runs above.
    EXPECT_NE(contents(log).find("TLS key"), std::string::npos) << contents(log);
  }
}

TEST(DevServerProgram, RefusesToRunWithoutUsersOrWithBadArguments) {
  TempDir dir;
  const std::string log = (dir.path() / "stderr.txt").string();
  {
    ChildServer child({}, log);
    EXPECT_EQ(child.waitExit(), 2);
    EXPECT_NE(contents(log).find("no user configured"), std::string::npos);
  }
  {
    ChildServer child({"--user", "dave"}, log);  // no password anywhere
    EXPECT_EQ(child.waitExit(), 2);
  }
  {
    ChildServer child({"--user", "erin:pw", "--login-form", "fancy"}, log);
    EXPECT_NE(child.waitExit(), 0);
  }
  {
    // The file holds a comment, a blank line and a password with a colon in it. Only the first
    // colon separates, so gina's password is "second:with colon".
    std::string users = dir.write("users.txt", "# accounts\nfrank:first secret\n\ngina:second:with colon\n");
    ChildServer child({"--users-file", users}, log);
    ASSERT_EQ(child.readLine().rfind("CAS http://127.0.0.1:", 0), 0u);
    std::string community = child.readLine().substr(10);
    CurlSession browser;
    HttpAnswer page = browser.get(community + "api/passport/login", true);
    auto form = findLoginForm(page.body);
    ASSERT_TRUE(form);
    Fields fields = form->hidden;
    fields.emplace_back("username", "gina");
    fields.emplace_back("password", "second:with colon");
    EXPECT_EQ(browser.postForm(resolveAction(page.effectiveUrl, form->action), fields, true).header("Qolo-Auth-Ok"), "1");
    // SIGINT must end the program as cleanly as SIGTERM does in the other tests.
    EXPECT_EQ(child.stopWith(SIGINT), 0);
  }
}

}  // namespace
}  // namespace devserver_test
