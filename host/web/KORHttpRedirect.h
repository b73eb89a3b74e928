#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "host/web/KORUrl.h"

// One request of a redirect chain.
struct KORHttpHop {
  std::string method;
  std::string address;
  // The caller's header lines and body go with this hop. They belong to the origin the caller
  // asked; once a chain has left it they are gone for good.
  bool carriesCallerParts = true;
  bool carriesBody = false;
};

// What a response of the chain means for the next request.
struct KORHttpRedirectDecision {
  bool follow = false;    // the response is a redirect to take
  std::string error;      // set when the chain must fail here
  KORHttpHop next;
};

// Decides on `status` and `location` (the Location header, when there is one) of the response
// to `current`. Redirects keep or change the method as browsers do (303, and 301/302 of a POST,
// become a GET without body; 307/308 repeat the request). A hop to another origin than `asked`
// continues without the caller's header lines and body; a 307/308 that would have to repeat a
// body there fails instead, and so does every hop from https down to http.
KORHttpRedirectDecision KORDecideRedirect(const KORUrlParts& asked, const KORHttpHop& current, long status,
                                          const std::string* location);

// Whether a status is one of the redirects that are followed.
bool KORIsFollowedRedirect(long status);
