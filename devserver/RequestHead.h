#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "devserver/RecordedRequest.h"

namespace devserver {

// Splits a raw request head (request line, header lines, empty line) into the recorded fields.
// A malformed head still gives a record: whatever could be read, with rawHead always kept.
RecordedRequest parseRequestHead(const std::string& role, const std::string& rawHead);

// The announced body length of a recorded head; none for a chunked body or a missing length.
std::optional<uint64_t> announcedBodyLength(const RecordedRequest& head);

}  // namespace devserver
