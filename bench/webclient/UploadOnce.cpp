// One upload and nothing else, so that the process's memory is the client's: logs on, resets
// the peak-memory mark, uploads the file and prints the time of AddMediaSync and the memory.
//   bench_webclient_upload_once FILE COMMUNITY
// The server and the credentials come from the environment (TQOLOER_URL, TQOLOER_CAS_URL,
// KOR_LOGON_USER, KOR_LOGON_PASSWORD).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"

namespace {

// A line "Name:   123 kB" of /proc/self/status, in kB; -1 when missing.
long StatusKiB(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(name) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE COMMUNITY\n", argv[0]);
    return 2;
  }
  KORLUMQoLoServices client(KORUnicodeString(""), nullptr);
  if (client.Login(1) < 0) {
    std::fprintf(stderr, "login failed\n");
    return 1;
  }
  // From here the peak mark counts only what the upload adds (Linux: "5" resets VmHWM to VmRSS).
  std::ofstream("/proc/self/clear_refs") << "5";
  const long idle = StatusKiB("VmRSS");
  KORUnicodeString id, type, message;
  const auto start = std::chrono::steady_clock::now();
  const HRESULT hr = client.AddMediaSync(argv[2], argv[1], "", "", "model", id, type, message);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long peak = StatusKiB("VmHWM");
  std::printf("seconds=%.6f idle_kib=%ld peak_kib=%ld hr=%d media_id=%d\n", seconds, idle, peak, static_cast<int>(hr),
              id.IsEmpty() ? 0 : 1);
  return hr >= 0 && !id.IsEmpty() ? 0 : 1;
}
