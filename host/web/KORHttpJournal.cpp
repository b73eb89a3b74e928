/*
 * Passes finished exchanges to one observer and blanks out secrets in addresses. The observer is
 * shared by the whole process: SetObserver swaps it under a mutex, and Record calls whichever one
 * it finds. Record hands the exchange on as it is, so addresses have to go through MaskAddress
 * beforehand. MaskAddress splits an address into authority, path and query, treats each by its own
 * rules and drops the fragment.
 */
#include "host/web/KORHttpJournal.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace {

std::mutex observerMutex;
std::shared_ptr<const KORHttpJournal::Observer> observer;

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool IsSecretName(std::string_view name) {
  const std::string n = Lower(name);
  // These must match the whole name, as they are short enough to occur inside harmless ones: "lt"
  // is part of "result". The longer words below match anywhere, so "access_token" and "PASSWORD"
  // both count.
  static const char* const exact[] = {"st", "tgt", "pgt", "lt", "sid", "code", "sig", "execution"};
  for (const char* e : exact)
    if (n == e) return true;
  static const char* const parts[] = {"ticket", "token", "pass", "pwd", "secret", "key", "session",
                                      "auth", "cookie", "qolo", "csrf", "signature"};
  for (const char* p : parts)
    if (n.find(p) != std::string::npos) return true;
  return false;
}

// CAS tickets ("ST-...", "TGT-...") and long opaque strings of letters and digits.
bool LooksLikeToken(std::string_view value) {
  for (const char* prefix : {"ST-", "TGT-", "PGT-", "PT-", "LT-", "TGC-"})
    if (value.substr(0, std::string_view(prefix).size()) == prefix) return true;
  // Shorter values pass as ordinary, and so do longer ones without both a letter and a digit. A
  // 30-digit number stays readable, while a 32-character hex string with both kinds is masked. One
  // character outside the listed punctuation, such as a space, also makes the value ordinary.
  if (value.size() < 24) return false;
  bool letter = false, digit = false;
  for (unsigned char c : value) {
    if (std::isalpha(c)) letter = true;
    else if (std::isdigit(c)) digit = true;
    else if (c != '-' && c != '_' && c != '.' && c != '~' && c != '%') return false;
  }
  return letter && digit;
}

// Keeps names, order and empty pairs, so the shape of the query stays visible: "a=1&token=x&b"
// becomes "a=1&token=***&b".
std::string MaskQuery(std::string_view query) {
  std::string out;
  std::size_t start = 0;
  // The equal case visits the empty pair after a trailing '&'. For "a=1&" the second round starts
  // at 4, the size, and writes the '&' back; start then becomes 5 and the loop ends.
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    // The test on start covers an empty first pair: for "&a=1" nothing has been written yet when
    // the second pair begins.
    if (!out.empty() || start > 0) out += '&';
    if (eq == std::string_view::npos) {
      out += LooksLikeToken(pair) ? std::string("***") : std::string(pair);
    } else {
      const std::string_view name = pair.substr(0, eq), value = pair.substr(eq + 1);
      out += name;
      out += '=';
      // An empty value is left empty, which shows that the parameter came without one.
      out += (!value.empty() && (IsSecretName(name) || LooksLikeToken(value))) ? std::string("***") : std::string(value);
    }
    start = end + 1;
  }
  return out;
}

// Path parameters such as ";jsessionid=..." carry sessions as well.
std::string MaskPath(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t semicolon = path.find(';', start);
    if (semicolon == std::string_view::npos) {
      out += path.substr(start);
      break;
    }
    out += path.substr(start, semicolon + 1 - start);
    const std::size_t end = path.find_first_of(";/", semicolon + 1);
    const std::string_view param = path.substr(semicolon + 1, end == std::string_view::npos ? std::string_view::npos : end - semicolon - 1);
    const std::size_t eq = param.find('=');
    if (eq != std::string_view::npos && (IsSecretName(param.substr(0, eq)) || LooksLikeToken(param.substr(eq + 1)))) {
      out += param.substr(0, eq + 1);
      out += "***";
    } else {
      out += param;
    }
    if (end == std::string_view::npos) break;
    start = end;
  }
  return out;
}

}  // namespace

void KORHttpJournal::SetObserver(Observer next) {
  std::shared_ptr<const Observer> made = next ? std::make_shared<const Observer>(std::move(next)) : nullptr;
  std::lock_guard lock(observerMutex);
  observer = std::move(made);
}

void KORHttpJournal::Record(const KORHttpExchange& exchange) {
  std::shared_ptr<const Observer> current;
  {
    std::lock_guard lock(observerMutex);
    // The copied pointer keeps the observer alive during the call, even if another thread replaces
    // it meanwhile. The call runs outside the lock, so an observer may itself call SetObserver
    // without a deadlock.
    current = observer;
  }
  if (current) (*current)(exchange);
}

std::string KORHttpJournal::MaskAddress(std::string_view address) {
  std::string_view rest = address;
  std::string out;
  // User information between "//" and the host.
  if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
    const std::size_t authorityStart = scheme + 3;
    const std::size_t authorityEnd = rest.find_first_of("/?#", authorityStart);
    // Without a delimiter authorityEnd is npos, and the difference is still large enough to reach
    // the end of the address.
    const std::string_view authority = rest.substr(authorityStart, authorityEnd - authorityStart);
    out = rest.substr(0, authorityStart);
    // The last '@' ends the user information, so "u:p@x@host" leaves only "***@host".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      out += "***@";
      out += authority.substr(at + 1);
    } else {
      out += authority;
    }
    rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  }
  // Cut off first, so that a '?' inside the fragment is not taken for the start of a query.
  const std::size_t fragment = rest.find('#');
  const std::string_view beforeFragment = rest.substr(0, fragment);
  const std::size_t q = beforeFragment.find('?');
  out += MaskPath(beforeFragment.substr(0, q));
  if (q != std::string_view::npos) {
    out += '?';
    out += MaskQuery(beforeFragment.substr(q + 1));
  }
  return out;
}
