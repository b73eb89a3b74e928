#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

#include "host/web/KORHttpBodySink.h"
#include "host/web/KORHttpTransfer.h"

// Reads one hop's answer as libcurl hands it over: each header line with its line end (the status
// line of every response of the hop, informational ones included), then the body bytes. Only the
// last response counts. The body of a redirect that is followed is counted, never kept.
class ExportedByKORPlatform KORHttpAnswerReader {
 public:
  KORHttpAnswerReader(KORHttpResponse& response, std::uint64_t maxBytes, bool keepBody)
      : _Response(response), _Sink(maxBytes, keepBody), _MaxBytes(maxBytes) {}

  // False when the transfer must stop: the answer is larger than the limit or memory ran out.
  bool OnHeaderLine(std::string_view line);
  bool OnBody(const char* bytes, std::size_t count);

  bool TooLarge() const { return _TooLarge; }
  bool OutOfMemory() const { return _OutOfMemory; }
  KORHttpBodySink& Sink() { return _Sink; }

 private:
  bool Failed(KORHttpBodySink::Result result);

  KORHttpResponse& _Response;
  KORHttpBodySink _Sink;
  std::uint64_t _MaxBytes;
  std::uint64_t _RedirectBodyBytes = 0;
  bool _TooLarge = false;
  bool _OutOfMemory = false;
};
