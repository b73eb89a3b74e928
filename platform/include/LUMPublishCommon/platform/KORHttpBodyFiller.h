#pragma once
#include <cstdint>

// The part of a request body that is written while the request is already being sent
// (KORHttpClient::SendRequest with a filler): the client sends the bytes before that part at once
// and each later byte only once the filler has written it, so filling a large body overlaps with
// sending it.
//
// Threads. Fill is called on a thread of the client's own, one call at a time, while the caller's
// thread is inside SendRequest; every call has returned before SendRequest does. The filler must
// not touch the body's bytes outside what it is asked to write.
class KORHttpBodyFiller {
 public:
  // Writes the next `count` bytes of the part at `at`: the calls go through the part in order,
  // each one beginning where the one before ended. 0 when they are written. Any other answer ends
  // the transfer before a byte of the body after the ones written so far is sent (so no server
  // takes a cut body as whole), and SendRequest fails; Fill is not called again.
  virtual int Fill(char* at, std::uint64_t count) = 0;

 protected:
  ~KORHttpBodyFiller() = default;
};
