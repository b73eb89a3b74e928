/*
 * Finds a CAS server for a run that has none set by requesting the community's login page and
 * reading where its redirects end. That address goes to KorhostReadCasAddress, whose answer is a
 * refusal, nothing, or a server. A server on another host needs a yes on the terminal if a
 * password may be sent. Only an accepted server reaches the environment, so each refusal returns
 * before setenv.
 */
#include "host/app/flows/KorhostCasDiscovery.h"

#include <cctype>
#include <cstdlib>

#include <LUMPublishCommon/platform/KORHttpClient.h>

#include "host/app/flows/KorhostCasAddress.h"
#include "host/app/output/KorhostPrintable.h"
#include "host/system/KORTerminal.h"
#include "host/web/KORLogonCredentials.h"

namespace {

constexpr const char* kSetIt = "set TQOLOER_CAS_URL to the CAS server you sign in to";

// The address the community's login redirects end on, from the journal's exchange (addresses
// there are masked only in their query values and user information); empty when none came.
std::string LoginRedirectEnd(KorhostJournal& journal, const std::string& community) {
  // A trailing slash is not doubled: "x/y" and "x/y/" both give "x/y/api/passport/login".
  const std::string address = community + (community.ends_with('/') ? "" : "/") + "api/passport/login";
  const size_t mark = journal.Exchanges().size();
  {
    KORHttpClient client(nullptr, 1, 1);
    int length = 0;
    int extra = 0;
    client.Get(address.c_str(), 1, nullptr, &length, &extra);  // no body wanted, none stored
  }
  // Without a new exchange, back() would be an older request's address, or undefined on an empty
  // journal.
  if (journal.Exchanges().size() <= mark) return {};
  // Copied before Forget, since the exchange it comes from may go.
  const std::string last = journal.Exchanges().back().finalAddress;
  journal.Forget(mark);
  return last;
}

bool IsYes(std::string answer) {
  // The unsigned char cast matters: tolower is undefined for negative values other than EOF.
  for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!answer.empty() && answer.back() == ' ') answer.pop_back();
  while (!answer.empty() && answer.front() == ' ') answer.erase(0, 1);
  // " YES " counts as yes; an empty answer counts as no.
  return answer == "y" || answer == "yes";
}

}  // namespace

std::string KorhostDiscoverCas(KorhostJournal& journal, const std::string& community, bool sendsPassword) {
  const KorhostCasAddress found = KorhostReadCasAddress(community, LoginRedirectEnd(journal, community));
  if (!found.refusal.empty()) return "TQOLOER_CAS_URL is not set, and " + found.refusal + ": " + kSetIt;
  if (found.cas.empty()) return {};
  // With sendsPassword false, another host is accepted without a question.
  if (found.otherHost && sendsPassword) {
    const std::string question = "korhost: the community server " + community +
                                 " sends its sign-ins to a CAS server on another host, " + found.host +
                                 ". Send your password to " + found.host + "? [y/N] ";
    KORTerminal terminal;
    std::string answer;
    const bool asked = KORLogonCredentialSource::PromptAllowed() && terminal.IsOpen();
    if (!asked)
      return "TQOLOER_CAS_URL is not set, and the community server sends its sign-ins to a CAS server on another "
             "host, " + found.host + ", where korhost sends no password without your word: " + kSetIt +
             " (TQOLOER_CAS_URL=" + found.cas + " if it is that one)";
    // A failed Ask counts as a no.
    if (!terminal.Ask(KorhostPrintable(question), true, answer) || !IsYes(answer))
      return "the CAS server " + found.host + " was not accepted, nothing was sent to it: " + kSetIt;
  }
  ::setenv("TQOLOER_CAS_URL", found.cas.c_str(), 1);
  journal.Note("TQOLOER_CAS_URL is not set: using the CAS server " + found.cas +
               " that the community server sends its logins to");
  return {};
}
