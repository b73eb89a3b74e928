#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// Where the importer is in its work, as it tells the host on a pipe of its own, one line for each
// report: the phase, how far the library's own progress indicator has come in it, and how far into
// the file its reader has read. Any step forward is a sign of life; the host ends an importer that
// gives none for longer than the phase can take (host/import/KORImportChild.h).
enum class KORImportPhase { Reading, Translating, Meshing, Collecting, Sending };

struct KORImportStatus {
  KORImportPhase Phase = KORImportPhase::Reading;
  double Done = 0;               // 0 to 1 of the phase, as the library counts its steps
  std::uint64_t BytesRead = 0;   // the furthest point in the file its reader has reached
  bool operator==(const KORImportStatus&) const = default;
};

// Whether `now` is further on than `before`: a later phase, or more done or read in the same one.
bool KORImportStatusAdvanced(const KORImportStatus& before, const KORImportStatus& now);

// The phase as a person reads it: "reading the file", "meshing the B-rep", ...
ExportedByKORPlatform const char* KORImportPhaseText(KORImportPhase phase);

// The line the importer writes ("mesh 0.4213 1048576\n") and its reading by the host; false for a
// line the importer does not write.
std::string KORImportStatusLine(const KORImportStatus& status);
bool KORImportParseStatusLine(std::string_view line, KORImportStatus& status);
