/*
 * Decides whether a response leads to another request and builds that request. The target is
 * resolved against the current address and then checked for its scheme, for a step from https down
 * to http, and for its origin. A failed check sets the error while follow is already true, so a
 * caller has to look at the error before following.
 */
#include "host/web/KORHttpRedirect.h"

#include <optional>
#include <string_view>

bool KORIsFollowedRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

KORHttpRedirectDecision KORDecideRedirect(const KORUrlParts& asked, const KORHttpHop& current, long status,
                                          const std::string* location) {
  KORHttpRedirectDecision d;
  // A redirect status without a Location gives neither follow nor an error.
  if (!KORIsFollowedRedirect(status) || !location) return d;
  d.follow = true;
  // The fragment stays with the client; libcurl would send it otherwise.
  std::string_view reference(*location);
  if (const auto hash = reference.find('#'); hash != std::string_view::npos) reference = reference.substr(0, hash);
  const auto target = KORResolveUrl(current.address, reference);
  const auto targetParts = target ? KORParseUrl(*target) : std::nullopt;
  if (!targetParts) {
    d.error = "redirect to an address that is neither http nor https";
    return d;
  }
  const auto currentParts = KORParseUrl(current.address);
  if (currentParts && currentParts->scheme == "https" && targetParts->scheme == "http") {
    d.error = "redirect from https to http refused";
    return d;
  }

  KORHttpHop& next = d.next;
  next.address = *target;
  // A POST answered with 302 becomes a GET without body, while a PUT answered with 302 stays a PUT
  // and keeps its body. HEAD stays HEAD even after 303.
  const bool toGet = (status == 303 && current.method != "HEAD") ||
                     ((status == 301 || status == 302) && current.method == "POST");
  next.method = toGet ? "GET" : current.method;
  next.carriesBody = !toGet && current.carriesBody;
  next.carriesHeaderLines = current.carriesHeaderLines;
  next.mayLeaveOrigin = current.mayLeaveOrigin;
  // Compared with the origin asked, not with the current hop, so a chain that went elsewhere may
  // come back.
  if (KORSameOrigin(asked, *targetParts)) return d;
  if (next.carriesBody || next.carriesHeaderLines)
    d.error = "redirect to another server refused: the request's header lines or body would go there";
  else if (!next.mayLeaveOrigin)
    d.error = "redirect to another server refused: the answer must come from the server asked";
  return d;
}
