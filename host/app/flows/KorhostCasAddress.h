#pragma once
#include <string>

// What a community's login redirect says of its CAS server, when korhost looks for one itself
// (TQOLOER_CAS_URL unset). The community's login address answers with a redirect to
// "<CAS>cas/login?service=..."; the page it ends on is read with libcurl's URL parser, as the URL
// standard reads an address, never searched as text:
// - the CAS address is the page's scheme, host, port and path up to "cas/login", which must be
//   the last two segments of the path; the query (the service) and any fragment are dropped;
// - an address with user information ("http://user@host/", "http://a:b@host/") is refused: the
//   host it names is not the one a person reads first;
// - a login page of the community's own origin is no CAS server of its own.
struct KorhostCasAddress {
  std::string cas;        // "https://sso.example:8443/auth/"; empty when none is taken
  std::string host;       // the CAS server's host[:port], for a person to read
  bool otherHost = false;  // on another host than the community's: a password goes elsewhere
  std::string refusal;    // why the page is not taken, in words; empty when taken or not a CAS page
};

// `community` is the community's address, `loginPage` the address its login redirect ended on.
KorhostCasAddress KorhostReadCasAddress(const std::string& community, const std::string& loginPage);
