/*
 * Keeps granting tickets and service tickets in two maps behind one mutex. A granting ticket can
 * be looked up repeatedly until it ends or expires, while a service ticket is removed by the first
 * validate() that finds it. Lifetimes are measured on the steady clock, so changes of the system
 * time do not affect them.
 */
#include "devserver/CasTickets.h"

#include "devserver/RandomToken.h"

namespace devserver {

namespace {
constexpr auto kGrantingLifetime = std::chrono::hours(8);
constexpr auto kServiceLifetime = std::chrono::minutes(5);
}  // namespace

std::string CasTickets::createGrantingTicket(const std::string& user) {
  std::string id = randomToken("TGT-");
  std::lock_guard lock(_Mutex);
  // The lifetime counts from login; looking the ticket up does not extend it.
  _Granting[id] = {user, Clock::now() + kGrantingLifetime};
  return id;
}

std::optional<std::string> CasTickets::userOfGrantingTicket(const std::string& tgt) {
  std::lock_guard lock(_Mutex);
  auto it = _Granting.find(tgt);
  if (it == _Granting.end()) return std::nullopt;
  if (it->second.expires < Clock::now()) {
    _Granting.erase(it);
    return std::nullopt;
  }
  return it->second.user;
}

void CasTickets::endGrantingTicket(const std::string& tgt) {
  std::lock_guard lock(_Mutex);
  _Granting.erase(tgt);
}

std::string CasTickets::issueServiceTicket(const std::string& service, const std::string& user, bool expired) {
  std::string id = randomToken("ST-");
  std::lock_guard lock(_Mutex);
  auto now = Clock::now();
  // The sweep runs before the insert, so a ticket issued as already expired stays in the map, and
  // validate() can report it as expired rather than unknown, until the next issue sweeps it.
  std::erase_if(_Service, [&](const auto& entry) { return entry.second.expires < now; });
  _Service[id] = {service, user, expired ? now - std::chrono::seconds(1) : now + kServiceLifetime};
  return id;
}

CasTickets::Validation CasTickets::validate(const std::string& ticket, const std::string& service) {
  if (ticket.empty() || service.empty())
    return {false, {}, "INVALID_REQUEST", "Both the service and the ticket are required."};
  std::lock_guard lock(_Mutex);
  auto it = _Service.find(ticket);
  if (it == _Service.end()) return {false, {}, "INVALID_TICKET", "Ticket not recognized."};
  // Copied because erase() destroys the entry that the checks below still need.
  Service entry = it->second;
  _Service.erase(it);  // single use, whatever the outcome
  // Expiry is tested first: an expired ticket sent with the wrong service gives INVALID_TICKET,
  // not INVALID_SERVICE.
  if (entry.expires < Clock::now())
    return {false, {}, "INVALID_TICKET", "Ticket has expired."};
  if (entry.service != service)
    return {false, {}, "INVALID_SERVICE", "Ticket does not match the service."};
  return {true, entry.user, {}, {}};
}

}  // namespace devserver
