/*
 * Plays out one fault on a request. The first function tests the switches in a fixed order while
 * the body is unread, and the first one that ends the request wins; a delay that runs out only
 * postpones the rest. Faults that answer with a response of their own pass it through the second
 * function, so a changed status, header or body combines with them.
 */
#include "devserver/FaultResponder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

namespace devserver {

bool applyFaultBeforeBody(const Fault& fault, ConnectionStream& connection, FaultTable& faults,
                          const std::string& selfUrl, httplib::Response& res) {
  if (fault.delayMs > 0 && !faults.waitFor(std::chrono::milliseconds(fault.delayMs))) {
    connection.drop();
    return true;
  }
  if (fault.neverAnswer) {
    faults.waitForStop();
    connection.drop();
    return true;
  }
  if (fault.stallBody) {
    // A head that promises more body than ever comes: the client has its status and waits.
    connection.discardBody();
    static constexpr char kHead[] =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: 4096\r\n\r\n{\"result\":";
    // The size leaves out the literal's closing NUL, so 10 of the 4096 announced body bytes go
    // out.
    connection.write(kHead, sizeof kHead - 1);
    faults.waitForStop();
    connection.drop();
    return true;
  }
  if (fault.dropConnection) {
    connection.drop();
    return true;
  }
  if (fault.dropMidBody) {
    // Read some of the body so the client is well into sending it, then hang up.
    uint64_t part = std::clamp<uint64_t>(connection.bodyRemaining() / 2, 1, 1u << 20);
    // Half of what is left, kept between 1 byte and 1 MiB: 10,000 bytes left reads 5,000, and 1
    // left gives 0, raised to 1.
    connection.discardBody(part);
    connection.drop();
    return true;
  }
  if (fault.redirectLoop) {
    connection.discardBody();
    res.set_redirect(selfUrl, 302);
    applyFaultToResponse(fault, res);
    return true;
  }
  if (!fault.errorCode.empty()) {
    connection.discardBody();
    nlohmann::ordered_json answer;
    answer["errorcode"] = fault.errorCode;
    if (!fault.errorMsg.empty()) answer["errormsg"] = fault.errorMsg;
    res.status = 200;
    res.set_content(answer.dump(), "application/json;charset=UTF-8");
    applyFaultToResponse(fault, res);
    return true;
  }
  // An empty answerBody alone counts as not set, hence the separate emptyBody.
  if (!fault.answerBody.empty() || fault.emptyBody) {
    connection.discardBody();
    res.status = 200;
    res.set_content(fault.answerBody, "application/json;charset=UTF-8");
    applyFaultToResponse(fault, res);
    return true;
  }
  return false;
}

void applyFaultToResponse(const Fault& fault, httplib::Response& res) {
  if (fault.status != 0) res.status = fault.status;
  if (!fault.omitHeader.empty()) res.headers.erase(fault.omitHeader);
  if (!fault.headerName.empty()) {
    // Headers are a multimap that set_header adds to, so without the erase the old value would go
    // out too.
    res.headers.erase(fault.headerName);
    res.set_header(fault.headerName, fault.headerValue);
  }
  if (fault.garbageBody)
    res.set_content("<html><body><h1>Bad Gateway</h1><p>The service answered nonsense.</p></body></html>",
                    "text/html");
  // Comes last, so it also halves the garbage page. The type is read before set_content replaces
  // it.
  if (fault.truncatedJson) {
    std::string body = res.body.empty() ? std::string("{\"result\":{\"message\":\"cut\"}}") : res.body;
    std::string type = res.get_header_value("Content-Type");
    res.set_content(body.substr(0, body.size() / 2), type.empty() ? "application/json" : type);
  }
}

}  // namespace devserver
