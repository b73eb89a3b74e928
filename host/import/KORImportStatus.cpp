/*
 * Turns an import status into one line of text and back, and decides whether one status is further
 * on than another. Writer and parser share one table of phase keys, while the order of phases
 * comes from the enum.
 */
#include "host/import/KORImportStatus.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

struct PhaseName {
  KORImportPhase Phase;
  const char* Key;
  const char* Text;
};
constexpr PhaseName kPhases[] = {
    {KORImportPhase::Reading, "read", "reading the file"},
    {KORImportPhase::Translating, "translate", "translating its entities into shapes"},
    {KORImportPhase::Meshing, "mesh", "meshing the B-rep"},
    {KORImportPhase::Collecting, "collect", "collecting the triangles"},
    {KORImportPhase::Sending, "send", "handing the product to the host"},
};

const PhaseName& NameOf(KORImportPhase phase) {
  for (const PhaseName& name : kPhases)
    if (name.Phase == phase) return name;
  return kPhases[0];
}

}  // namespace

bool KORImportStatusAdvanced(const KORImportStatus& before, const KORImportStatus& now) {
  // The phase outranks the numbers: Meshing at 0 is ahead of Translating at 0.9, and an earlier
  // phase is no advance whatever was read.
  if (now.Phase != before.Phase) return now.Phase > before.Phase;
  return now.Done > before.Done || now.BytesRead > before.BytesRead;
}

const char* KORImportPhaseText(KORImportPhase phase) { return NameOf(phase).Text; }

std::string KORImportStatusLine(const KORImportStatus& status) {
  char done[32];
  // Rounded to four decimals, so 0.42134 goes out as 0.4213; a value too long for the buffer
  // leaves the field empty, which the parser refuses.
  const auto [end, ec] = std::to_chars(done, done + sizeof done, status.Done, std::chars_format::fixed, 4);
  return std::string(NameOf(status.Phase).Key) + " " + std::string(done, ec == std::errc() ? end : done) + " " +
         std::to_string(status.BytesRead) + "\n";
}

bool KORImportParseStatusLine(std::string_view line, KORImportStatus& status) {
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string_view key = line.substr(0, first), done = line.substr(first + 1, second - first - 1),
                         bytes = line.substr(second + 1);
  const auto phase = std::find_if(std::begin(kPhases), std::end(kPhases),
                                  [&](const PhaseName& name) { return key == name.Key; });
  if (phase == std::end(kPhases)) return false;
  // Filled apart from the caller's status, which a refused line leaves as it was.
  KORImportStatus read;
  read.Phase = phase->Phase;
  const auto parsedDone = std::from_chars(done.data(), done.data() + done.size(), read.Done, std::chars_format::fixed);
  const auto parsedBytes = std::from_chars(bytes.data(), bytes.data() + bytes.size(), read.BytesRead);
  // Both numbers must use up their whole field, so the line has to come without its newline. The
  // range test is phrased to refuse a parsed "nan" too.
  if (parsedDone.ec != std::errc() || parsedDone.ptr != done.data() + done.size() || parsedBytes.ec != std::errc() ||
      parsedBytes.ptr != bytes.data() + bytes.size() || !(read.Done >= 0 && read.Done <= 1))
    return false;
  status = read;
  return true;
}
