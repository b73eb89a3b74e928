#pragma once
#include <httplib.h>

#include <string>

#include "devserver/ConnectionStream.h"
#include "devserver/Fault.h"
#include "devserver/FaultTable.h"

namespace devserver {

// Acts on a fault before the request body is read: waits, holds, drops, or answers in place of
// the handler. Answers true when the request needs no handler any more.
bool applyFaultBeforeBody(const Fault& fault, ConnectionStream& connection, FaultTable& faults,
                          const std::string& selfUrl, httplib::Response& res);

// Spoils a finished answer as the fault asks (status, headers, body).
void applyFaultToResponse(const Fault& fault, httplib::Response& res);

}  // namespace devserver
