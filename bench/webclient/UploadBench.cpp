// Upload of a large file to the devserver: AddMediaSync (in a child process that only uploads)
// against curl -F with the same fields, in the same run; prints the wall-time ratio and the
// client's peak memory above its idle size relative to the file size.
//   bench_webclient_upload [MiB (256)] [rounds (3)]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "BenchSupport.h"

namespace {

constexpr const char* kCommunity = "1001";

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

bool WriteFile(const std::string& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(42);
  std::vector<std::uint64_t> block(1 << 17);
  for (std::size_t written = 0; written < bytes;) {
    for (auto& word : block) word = random();
    const std::size_t n = std::min(bytes - written, block.size() * sizeof(std::uint64_t));
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    written += n;
  }
  return static_cast<bool>(out);
}

// Removes what the server stored, so that rounds do not fill the disk.
void DropStoredMedia(devserver::DevServer& server) {
  for (const auto& item : server.media()) std::filesystem::remove(item.storedPath);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::string child = ProgramDirectory() + "/bench_webclient_upload_once";

  BenchServer bench;
  if (!bench.LogOn()) {
    std::fprintf(stderr, "logon through the CAS form failed\n");
    return 1;
  }
  const std::string jar = bench.WriteCookieJar();
  const std::string token = bench.server().tokenOfUser(BenchServer::kUser);

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lum-upload-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "model.kvmd").string();
  const std::size_t size = mib << 20;
  // curl reads the token from a file, so that it never appears on a command line.
  const std::string headers = (dir / "headers").string();
  {
    std::ofstream h(headers);
    h << "X_QOLO: " << token << "\nCache-control: no-cache\nAccept: application/json;charset=UTF-8\n";
  }
  std::filesystem::permissions(headers, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  if (!WriteFile(file, size)) {
    std::fprintf(stderr, "cannot write the test file\n");
    return 1;
  }

  const std::string address = bench.community() + "api/media/addmedia/include_documents/true";
  std::vector<std::string> curl = {"/usr/bin/curl", "--silent", "--show-error", "--fail", "--output", "/dev/null",
                                   "--cookie", jar, "--header", "@" + headers, "-F", "userFile=@" + file};
  for (const char* field : {"community_id=1001", "category_id=0", "published=0", "id_media_panel=1", "title=",
                            "description=", "download_original_file=1", "is_illustration=true"})
    curl.insert(curl.end(), {"-F", field});
  curl.push_back(address);

  std::vector<double> clientSeconds, curlSeconds;
  double worstAboveIdle = 0;
  bool ok = true;
  for (int round = 0; round < rounds && ok; ++round) {
    std::string output;
    double wall = 0;
    ok = RunProgram({child, file, kCommunity}, &output, &wall) == 0;
    double seconds = 0;
    long idle = 0, peak = 0;
    int hr = 0, id = 0;
    ok = ok && std::sscanf(output.c_str(), "seconds=%lf idle_kib=%ld peak_kib=%ld hr=%d media_id=%d", &seconds, &idle,
                           &peak, &hr, &id) == 5;
    if (!ok) std::fprintf(stderr, "client upload failed: %s\n", output.c_str());
    DropStoredMedia(bench.server());
    clientSeconds.push_back(seconds);
    worstAboveIdle = std::max(worstAboveIdle, static_cast<double>(peak - idle) * 1024.0);
    std::printf("round %d: client %.3f s, peak %.1f MiB above idle %.1f MiB\n", round + 1, seconds,
                (peak - idle) / 1024.0, idle / 1024.0);

    ok = ok && RunProgram(curl, &output, &wall) == 0;
    if (!ok) std::fprintf(stderr, "curl upload failed\n");
    DropStoredMedia(bench.server());
    curlSeconds.push_back(wall);
    std::printf("round %d: curl   %.3f s\n", round + 1, wall);
  }
  std::filesystem::remove_all(dir);
  if (!ok) return 1;
  const double ratio = Median(clientSeconds) / Median(curlSeconds);
  std::printf("\nupload of %zu MiB: client %.3f s, curl -F %.3f s (medians of %d)\n", mib, Median(clientSeconds),
              Median(curlSeconds), rounds);
  std::printf("wall-time ratio client/curl: %.3f (target <= 1.1)\n", ratio);
  std::printf("client peak memory above idle: %.3f x file size (target <= 1.1)\n", worstAboveIdle / static_cast<double>(size));
  return 0;
}
