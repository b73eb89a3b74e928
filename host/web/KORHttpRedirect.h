#pragma once
#include <string>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

#include "host/web/KORUrl.h"

// One request of a redirect chain.
struct KORHttpHop {
  std::string method;
  std::string address;
  bool carriesBody = false;
  // The caller's header lines (the session token among them) go with this hop.
  bool carriesHeaderLines = false;
  // False for a request whose answer must come from the origin asked without a detour.
  bool mayLeaveOrigin = true;
};

// What a response of the chain means for the next request.
struct KORHttpRedirectDecision {
  bool follow = false;  // the response is a redirect to take
  std::string error;    // set when the chain must fail here
  KORHttpHop next;
};

// Decides on `status` and `location` (the Location header, when there is one) of the response
// to `current`. Redirects keep or change the method as browsers do (303, and 301/302 of a POST,
// become a GET without body; 307/308 repeat the request with its body). The caller's header
// lines and body belong to the origin `asked`: a hop that would carry either to another origin
// fails the chain, so that server receives nothing. Only a bare request (the CAS logon's round
// trip between the service and the login server) goes on to another origin. A hop from https
// down to http always fails.
ExportedByKORPlatform KORHttpRedirectDecision KORDecideRedirect(const KORUrlParts& asked, const KORHttpHop& current,
                                                                long status, const std::string* location);

// Whether a status is one of the redirects that are followed.
ExportedByKORPlatform bool KORIsFollowedRedirect(long status);
