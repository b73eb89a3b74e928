#pragma once
#include <cstdint>

/// @file
/// Request bodies written while they are sent.

/// @brief The part of a request body that is written while the request is already being sent
///   (KORHttpClient::SendRequest with a filler): the client sends the bytes before that part at once
///   and each later byte only once the filler has written it, so filling a large body overlaps with
///   sending it.
///
/// Threads. Fill is called on a thread of the client's own, one call at a time, while the caller's
/// thread is inside SendRequest; every call has returned before SendRequest does. The filler must
/// not touch the body's bytes outside what it is asked to write.
class KORHttpBodyFiller {
 public:
  /// @brief Writes the next bytes of the part: the calls go through the part in order, each one
  ///   beginning where the one before ended.
  /// @param at where they go in the body.
  /// @param count how many.
  /// @return 0 when they are written. Any other answer ends the transfer before a byte of the body
  ///   after the ones written so far is sent (so no server takes a cut body as whole), and SendRequest
  ///   fails; Fill is not called again.
  virtual int Fill(char* at, std::uint64_t count) = 0;

 protected:
  /// @brief Not destroyed through this base.
  ~KORHttpBodyFiller() = default;
};
