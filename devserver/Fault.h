#pragma once
#include <string>

namespace devserver {

// A misbehaviour switched on for one path (exact path, no query). Several switches may be combined.
struct Fault {
  int status = 0;             // replaces the status code
  int delayMs = 0;            // waits before answering
  std::string omitHeader;     // drops this response header
  std::string headerName, headerValue;  // sets this response header to a wrong value
  bool garbageBody = false;   // answers a body that is not JSON
  bool truncatedJson = false; // answers the first half of the JSON body
  std::string errorCode, errorMsg;  // answers {"errorcode":..,"errormsg":..} (errormsg only when set)
  std::string answerBody;     // answers status 200 with this JSON text instead (nothing is stored)
  bool emptyBody = false;     // answers status 200 with an empty body (nothing is stored)
  bool redirectLoop = false;  // 302 to the same address
  bool dropConnection = false;  // closes the connection without an answer
  bool dropMidBody = false;   // reads part of the request body, then closes
  bool neverAnswer = false;   // holds the request until the server stops
  bool stallBody = false;     // answers the head and the start of a body, then holds until the server stops
  bool expiredTicket = false; // CAS login: the service ticket it redirects with has already expired
  int remaining = -1;         // applies to the next N requests; -1 = until cleared
};

}  // namespace devserver
