// The module's logon, end to end over loopback, on the two answers a server gives it: the
// service check (status line and "Qolo-Auth-Ok") and the token fetch (status line and the token
// header). Answers are composed from the input: status codes, texts, repeated header fields in
// any letter case, values with spaces, folded lines, lines ending with LF only, and a body. The
// host's client reads them through libcurl as it always does. Checked against a reading of the
// composed answers: the logon succeeds only on a 2xx service answer whose first "Qolo-Auth-Ok"
// is exactly "1" and a 2xx token answer with a token header, and the token it then sends is that
// header's value; well-formed answers that say so are never refused; and whatever cookies the
// answers set, the store holds none for another host.
#include <fuzzer/FuzzedDataProvider.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FuzzCheck.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "host/web/KORCookieStore.h"

namespace {

struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      std::abort();
    port = ntohs(addr.sin_port);
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
    ::setenv("TQOLOER_CAS_URL", base.c_str(), 1);
    ::setenv("TQOLOER_URL", base.c_str(), 1);
    ::setenv("KOR_HTTP_TIMEOUT", "5", 1);
  }
};

const Listener& Server() {
  static const Listener listener;
  return listener;
}

std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

struct Answer {
  std::string bytes;
  bool success = false;  // 2xx
  std::optional<std::string> confirmation, token;  // first field of each name, as read
  bool plain = true;     // nothing a strict reader might refuse (no folded line)
};

Answer Compose(FuzzedDataProvider& in) {
  Answer a;
  const int codes[] = {200, 201, 204, 299, 199, 302, 401, 404, 500, 503};
  const int code = codes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(codes) - 1)];
  a.success = code >= 200 && code <= 299;
  const bool lf = in.ConsumeBool();
  const std::string eol = lf ? "\n" : "\r\n";
  const char* const reasons[] = {"OK", "", "Fine Thanks", "Not Found"};
  a.bytes = "HTTP/1.1 " + std::to_string(code) + " " + reasons[in.ConsumeIntegralInRange(0, 3)] + eol;
  const char* const names[] = {"Qolo-Auth-Ok", "QOLO-AUTH-OK", "qolo-auth-ok", "X-QOLO", "x-qolo", "X-Qolo-Other",
                               "Qolo-Auth", "Set-Cookie"};
  const char* const values[] = {"1", " 1 ", "1 ", "0", "11", "", "true", "1,1", "tok-123",
                                "a=1; Domain=other.test", "a=1; Domain=.0.0.1; Path=/", "CASTGC=; Max-Age=0",
                                "b=2; Domain=127.0.0.1; Secure", "c=3; Path=/api; HttpOnly"};
  std::vector<std::pair<std::string, std::string>> fields;  // as read: value trimmed, folds joined
  for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n) {
    const std::string name = names[in.ConsumeIntegralInRange<std::size_t>(0, std::size(names) - 1)];
    std::string value = in.ConsumeBool() ? values[in.ConsumeIntegralInRange<std::size_t>(0, std::size(values) - 1)]
                                         : in.ConsumeRandomLengthString(20);
    // Printable bytes only: a server sends no control character inside a line.
    for (char& c : value)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
    a.bytes += name + ":" + value + eol;
    std::string read = Trim(value);
    if (in.ConsumeBool()) {
      const std::string more = "more";
      a.bytes += " " + more + eol;
      read += (read.empty() ? "" : " ") + more;
      a.plain = false;
    }
    fields.emplace_back(name, read);
  }
  const std::string body = in.ConsumeRandomLengthString(40);
  a.bytes += "Content-Length: " + std::to_string(body.size()) + eol + eol + body;
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  for (const auto& [name, value] : fields) {
    if (lower(name) == "qolo-auth-ok" && !a.confirmation) a.confirmation = value;
    if (lower(name) == "x-qolo" && !a.token) a.token = value;
  }
  return a;
}

// Serves one answer per connection, in order, until told to stop (a byte on `wake`); the head of
// each request is kept.
void Serve(const std::vector<Answer>& answers, int wake, std::vector<std::string>& heads) {
  const int listenFd = Server().fd;
  for (;;) {
    pollfd p[2] = {{listenFd, POLLIN, 0}, {wake, POLLIN, 0}};
    if (::poll(p, 2, -1) <= 0) continue;
    if (p[1].revents) return;
    const int c = ::accept(listenFd, nullptr, nullptr);
    if (c < 0) continue;
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, 2000) <= 0) break;
      const ssize_t n = ::read(c, buffer, sizeof buffer);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    const bool complete = head.find("\r\n\r\n") != std::string::npos;
    heads.push_back(head);
    // The third request is the one that shows the token; it gets a plain refusal.
    static const std::string refusal = "HTTP/1.1 500 No\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const std::string& bytes = heads.size() <= answers.size() ? answers[heads.size() - 1].bytes : refusal;
    for (std::size_t at = 0; complete && at < bytes.size();) {
      const ssize_t n = ::send(c, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string base = "http://127.0.0.1:" + std::to_string(Server().port) + "/";
  std::vector<Answer> answers;
  answers.push_back(Compose(in));
  answers.push_back(Compose(in));

  KORCookieStore::Clear();
  KORCookie session;
  session.domain = "127.0.0.1";
  session.name = "CASTGC";
  session.value = "TGT-fuzz";
  FuzzCheck(KORCookieStore::Import(session), "the CAS session cookie is taken");

  int wake[2];
  FuzzCheck(::pipe(wake) == 0, "a pipe");
  std::vector<std::string> heads;
  std::thread server([&] { Serve(answers, wake[0], heads); });
  HRESULT result = E_FAIL;
  {
    KORLUMQoLoServices services(KORUnicodeString(base.c_str()), nullptr);
    result = services.Login(0);
    // A request that carries the token shows which one the client keeps.
    if (result >= 0)
      services.EditMediaSync(KORUnicodeString("1001"), KORUnicodeString("1"), KORUnicodeString("document"),
                             KORUnicodeString("t"), KORUnicodeString("d"), 1, 1);
  }
  FuzzCheck(::write(wake[1], "x", 1) == 1, "the server is told to stop");
  // Whatever the answers set, the store holds cookies of the server that set them only.
  for (const KORCookie& cookie : KORCookieStore::List())
    FuzzCheck(cookie.domain == "127.0.0.1", "a cookie for another host was stored");
  server.join();
  ::close(wake[0]);
  ::close(wake[1]);
  KORCookieStore::Clear();

  const Answer& service = answers[0];
  const Answer& fetched = answers[1];
  const bool confirmed = service.success && service.confirmation == std::string("1");
  const bool expected = confirmed && fetched.success && fetched.token.has_value();
  if (result >= 0) {
    FuzzCheck(expected, "logged on only on a confirmed service check and a token answer");
    FuzzCheck(heads.size() >= 3, "both answers were read and the token went out");
    const std::string& token = *fetched.token;
    const bool ascii = std::all_of(token.begin(), token.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!token.empty() && ascii) {
      const std::string line = "\r\nX_QOLO: " + token + "\r\n";
      FuzzCheck(heads[2].find(line) != std::string::npos, "the token sent is the token header's value");
    }
  } else if (expected && service.plain && fetched.plain) {
    FuzzCheck(false, "a well-formed confirming answer was refused");
  }
  return 0;
}
