// Export of a product of one million triangles (ten parts of 100,000), without simplification
// and with it. The share variant's ratio follows PUBLISH_TO_QOLO_COMPRESSION (read once per
// process: run the program once per mode, see run-modes.sh); the classic variant always halves.
// Counters: file size in bytes and triangles in the file.
#include <benchmark/benchmark.h>

#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "LUMPublishCommon/modelprep/KORLUMModelPreparation.h"
#include "LUMPublishCommon/settings/KORLUMPublishServices.h"
#include "bench/support/BenchMain.h"
#include "host/plm/KORPLMSession.h"

namespace {

// Opens the generated product in the PLM session and gives the exports a temporary folder through
// KORTemp. Both last as long as this object.
struct Product {
  Product() {
    // Parts of 2 x 500 x 100 triangles each.
    std::string json = R"({"types": [{"name": "Part", "base": "NRXReference"}], "references": [)"
                       R"({"id": "root", "type": "Part", "instances": [)";
    // Ten instances in a row along x, 300 apart: instance 2 sits at 600. With a radius of 100 the
    // spheres are 200 wide, which leaves gaps of 100.
    for (int i = 0; i < 10; ++i)
      json += (i ? "," : "") + std::string(R"({"id": "i)") + std::to_string(i) + R"(", "reference": "p)" +
              std::to_string(i) + R"(", "position": [)" + std::to_string(i * 300) + ", 0, 0]}";
    json += "]}";
    // Each part is a reference with a mesh of its own. The comma can lead every entry because the
    // root reference always stands before them.
    for (int i = 0; i < 10; ++i)
      json += R"(, {"id": "p)" + std::to_string(i) +
              R"(", "type": "Part", "mesh": {"shape": "sphere", "radius": 100, "segments": 500, "rings": 100}})";
    json += "]}";
    std::string message;
    if (KORPLMSession::OpenText(json, ".", message) < 0) std::fprintf(stderr, "%s\n", message.c_str());
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/lumbench-XXXXXX";
    directory = ::mkdtemp(pattern) ? pattern : ".";
    ::setenv("KORTemp", directory.c_str(), 1);
  }
  ~Product() {
    // The session is closed before the folder of its exports is removed.
    KORPLMSession::Close();
    // With an error code, a file that cannot be removed does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(directory, ec);
  }
  std::string directory;
};

// Built on the first call and then shared by all benchmarks of the process; it is destroyed at
// program exit.
Product& TheProduct() {
  static Product product;
  return product;
}

// Common body of the three benchmarks. The product is fetched before the loop, so generating and
// opening it is not part of the measured time.
void Run(benchmark::State& state, bool simplify, KORLUMPreparationVariant variant) {
  Product& product = TheProduct();
  KORIPLMComponent_var root(KORPLMSession::Find("root"));
  std::uintmax_t size = 0;
  for (auto _ : state) {
    // Created anew in each iteration, so no set-up or result of one export carries over into the
    // next, and its construction and destruction are timed too.
    KORLUMModelPreparation preparation(variant);
    // Without a simplification provider the set-up is skipped, and the run then makes the same
    // calls as the plain export of its variant.
    if (simplify && KORLUMModelPreparation::IsSimplificationProvider()) preparation.SetUpSimplification();
    // Called in the plain case as well, so both cases take the same path. The returned component
    // is released here by hand, and only after the export has used it.
    KORIPLMComponent* toExport = preparation.SimplifyComponent(root);
    KORUnicodeString path;
    if (preparation.ExportComponent(toExport, 1, path) < 0) state.SkipWithError("export failed");
    toExport->Release();
    // Overwritten each time, so the counter shows the size of the last export, not a sum or an
    // average.
    size = std::filesystem::file_size(path.Utf8());
  }
  (void)product;
  state.counters["file_bytes"] = static_cast<double>(size);
}

// The share variant without set-up, as the baseline for the simplified runs.
void ExportPlain(benchmark::State& state) { Run(state, false, KORLUMPreparationVariant::Share); }
void ExportShareSimplified(benchmark::State& state) {
  // The label records the mode in the results, since runs in different modes otherwise carry the
  // same benchmark name.
  state.SetLabel("mode " + std::to_string(KORLUMPublishServices::GetSimplifiedMode()));
  Run(state, true, KORLUMPreparationVariant::Share);
}
void ExportClassicSimplified(benchmark::State& state) { Run(state, true, KORLUMPreparationVariant::Classic); }

// A fixed count of three keeps the library from choosing its own number of these long exports.
BENCHMARK(ExportPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportShareSimplified)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportClassicSimplified)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

void PrintHelp() {
  std::fputs(
      "bench_export: export of a product of one million triangles, unsimplified and by simplification\n"
      "variant. Run it once per mode with bench/export/run-modes.sh <build-dir>.\n\n"
      "Environment:\n"
      "  PUBLISH_TO_QOLO_COMPRESSION  simplification mode 0 to 3 of the share variant (default 2)\n"
      "  KORTemp                      set by the program to a fresh temporary folder\n\n",
      stdout);
  // Adds the benchmark library's own options after the program's text.
  benchmark::PrintDefaultHelp();
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintHelp); }
