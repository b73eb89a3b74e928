// One export of a product generated here, of N triangles in parts of about 100,000 (spheres
// placed side by side), the way the share command prepares it: the simplification of the mode in
// PUBLISH_TO_QOLO_COMPRESSION (0 keeps every triangle; read once per process, so one run per
// mode), then the file. Prints one line: seconds of simplification and export (and of the
// simplification alone), MB/s of the file,
// the file's bytes, and the process's peak memory above its size before the product was opened,
// also as a multiple of the file. run-scale.sh runs it for each size, mode and thread count.
#include <CLI/CLI.hpp>

#include <LUMPublishCommon/platform/KORIPLMComponent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "LUMPublishCommon/modelprep/KORLUMModelPreparation.h"
#include "LUMPublishCommon/settings/KORLUMPublishServices.h"
#include "bench/support/PeakMemory.h"
#include "host/plm/KORPLMSession.h"

namespace {

// Spheres of 2 x 500 x 100 triangles.
constexpr long long kPartTriangles = 2LL * 500 * 100;

std::string ProductJson(long long triangles) {
  const long long parts = std::max(1LL, triangles / kPartTriangles);
  std::string json = R"({"types": [{"name": "Part", "base": "NRXReference"}], "references": [)"
                     R"({"id": "root", "type": "Part", "instances": [)";
  for (long long i = 0; i < parts; ++i)
    json += (i ? "," : "") + std::string(R"({"id": "i)") + std::to_string(i) + R"(", "reference": "p)" +
            std::to_string(i) + R"(", "position": [)" + std::to_string(i * 300) + ", 0, 0]}";
  json += "]}";
  // Each part its own mesh (as parts of a real model are), so that none is shared.
  for (long long i = 0; i < parts; ++i)
    json += R"(, {"id": "p)" + std::to_string(i) + R"(", "type": "Part", "mesh": {"shape": "sphere", "radius": )" +
            std::to_string(100 + i % 7) + R"(, "segments": 500, "rings": 101}})";
  return json + "]}";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"One share-variant export of a generated product; prints\n"
               "seconds=... simplify_s=... mb_per_s=... file_bytes=... above_idle_mib=... over_file=..."};
  app.footer(
      "Environment:\n"
      "  PUBLISH_TO_QOLO_COMPRESSION  simplification mode 0 to 3 (default 2)\n"
      "  KORTemp                      set by the program to a fresh temporary folder");
  long long triangles = 1'000'000;
  unsigned threads = 0;
  app.add_option("--triangles", triangles, "triangles of the product")->capture_default_str();
  app.add_option("--threads", threads, "threads of the simplification and the export (0: the machine's)")->capture_default_str();
  std::string keep;
  app.add_option("--keep", keep, "copy the exported file there, to compare the bytes of two runs");
  CLI11_PARSE(app, argc, argv);

  char pattern[] = "/tmp/lumbench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::string directory = pattern;
  ::setenv("KORTemp", directory.c_str(), 1);
  KORPLMSession::SetThreads(threads);
  const std::string json = ProductJson(triangles);

  ResetPeakMemory();
  const long idle = StatusKiB("VmRSS");
  std::string message;
  if (KORPLMSession::OpenText(json, ".", message) < 0) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  KORIPLMComponent_var root(KORPLMSession::Find("root"));
  const auto start = std::chrono::steady_clock::now();
  auto simplified = start;
  std::uintmax_t size = 0;
  std::string exported;
  HRESULT hr = S_OK;
  {
    KORLUMModelPreparation preparation(KORLUMPreparationVariant::Share);
    if (KORLUMModelPreparation::IsSimplificationProvider()) preparation.SetUpSimplification();
    KORIPLMComponent* toExport = preparation.SimplifyComponent(root);
    simplified = std::chrono::steady_clock::now();
    KORUnicodeString path;
    hr = preparation.ExportComponent(toExport, 1, path);
    toExport->Release();
    if (hr >= 0) size = std::filesystem::file_size(path.Utf8());
    exported = path.Utf8();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long peak = StatusKiB("VmHWM");
  std::error_code copied;
  if (hr >= 0 && !keep.empty())
    std::filesystem::copy_file(exported, keep, std::filesystem::copy_options::overwrite_existing, copied);
  if (copied) {
    std::fprintf(stderr, "cannot keep the file: %s\n", copied.message().c_str());
    hr = E_FAIL;
  }
  root = nullptr;
  KORPLMSession::Close();
  std::error_code ec;
  std::filesystem::remove_all(directory, ec);
  if (hr < 0) {
    std::fprintf(stderr, "export failed\n");
    return 1;
  }
  const double above = static_cast<double>(peak - idle) / 1024.0;
  const double simplifying = std::chrono::duration<double>(simplified - start).count();
  std::printf("seconds=%.3f simplify_s=%.3f mb_per_s=%.1f file_bytes=%ju above_idle_mib=%.1f over_file=%.2f mode=%d\n",
              seconds, simplifying,
              static_cast<double>(size) / 1e6 / seconds, size, above, above * 1048576.0 / static_cast<double>(size),
              KORLUMPublishServices::GetSimplifiedMode());
  return 0;
}
