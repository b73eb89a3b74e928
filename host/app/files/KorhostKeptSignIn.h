#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/web/KORCookieStore.h"

// The CAS single sign-on session korhost login keeps, so that share, publish and the web calls
// take it and the person signs in once. What is kept is the ticket-granting cookie as the CAS
// server set it, for that server alone, with who signed in and since when; never a password. One
// per CAS server, in the state folder's sign-in.json, which only the person may read (0600).
struct KorhostKeptSignIn {
  std::string cas;        // the CAS server's origin, "https://cas.example:8443/"
  std::string community;  // the community server it was made for
  std::string user;       // empty when not known (signed in in a browser window)
  std::int64_t since = 0; // seconds since the epoch
  KORCookie cookie;       // the ticket-granting cookie
};

class KorhostKeptSignIns {
 public:
  static std::filesystem::path File();
  // Every kept sign-in; empty when none is, or when the file cannot be used (`problem` says why).
  static std::vector<KorhostKeptSignIn> Read(std::string& problem);
  // The one for the CAS server of that address.
  static std::optional<KorhostKeptSignIn> For(const std::string& cas, std::string& problem);
  // Keeps this one in place of the one for the same CAS server. Empty, or the sentence why not.
  static std::string Keep(const KorhostKeptSignIn& signIn);
  // Forgets the one for the CAS server of that address; the file goes with the last one.
  static std::string Forget(const std::string& cas);
};

// "https://cas.example:8443/": scheme, host and port of an address; nothing for one that is not
// http or https.
std::optional<std::string> KorhostOriginOf(const std::string& address);

// "2024-05-02 14:03:11 +0200", in the person's time zone.
std::string KorhostLocalTime(std::int64_t secondsSinceEpoch);
