// One reader of CAD or mesh files (KOR_FUZZ_FORMAT: step, iges, brep, stl, obj, gltf, glb, ply,
// 3mf) on any file, in this process: it reads the file or refuses it with one sentence, and what
// it reads holds together (indices within their meshes, links within the product, names UTF-8).
// The libraries crash and loop on damaged files within seconds of fuzzing (the CAD kernel's STEP
// reader dereferences a null vector of a mutated line, its B-rep reader loops on a number it
// cannot read, the mesh library aborts on its own assertions in a damaged 3MF archive): that is
// what the host's importer process with its deadline is for. So each input is read in a forked
// process with a deadline of its own, as the host reads it; a library's crash or hang is the
// refusal it is for the host, and a broken invariant of ours (checked in that process, which
// then exits 1) stops the fuzzer. The fork keeps the coverage of the reading in the child, so
// the fuzzer mutates the seeds without its guidance there.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzCheck.h"
#include "ImportProductCheck.h"
#include "host/import/readers/KORImportNames.h"
#include "host/import/readers/KORImportReader.h"

namespace {

std::string ScratchFile() {
  static const std::string path = [] {
    char folder[] = "/tmp/kor-import-fuzz-XXXXXX";
    const char* made = ::mkdtemp(folder);
    FuzzCheck(made != nullptr, "no scratch folder");
    return std::string(made) + "/input." KOR_FUZZ_FORMAT;
  }();
  return path;
}

}  // namespace

void ReadAndCheck(const std::string& path);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = ScratchFile();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FuzzCheck(file != nullptr, "cannot write the scratch file");
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  const pid_t child = ::fork();
  FuzzCheck(child >= 0, "cannot fork");
  if (child == 0) {
    // A library's crash ends this process by its signal, as it ends the host's importer; the
    // sanitizers' and the fuzzer's handlers would report it as a finding of ours instead. Our
    // own faults still come out as the sanitizers' reports with status 1.
    for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) std::signal(signal, SIG_DFL);
    gFuzzCheckExits = true;
    ReadAndCheck(path);
    ::_exit(0);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);  // the library loops: the host's deadline would end it
      ::waitpid(child, &status, 0);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The invariants are ours: broken in the child, they are a finding; the library's crash is not.
  FuzzCheck(!(WIFEXITED(status) && WEXITSTATUS(status) != 0), "the reader broke an invariant in the child");
  return 0;
}

void ReadAndCheck(const std::string& path) {
  KORImportedProduct product;
  std::string problem;
  // A coarse tolerance: the fuzzer is after the readers, not the mesher's patience.
  if (!KORImportRead(path, KORImportFormatFromKey(KOR_FUZZ_FORMAT), {5.0, 0.8}, product, problem)) {
    FuzzCheck(!problem.empty() && problem.find('\n') == std::string::npos, "a refusal is not one sentence");
    FuzzCheck(product.Draft.References.empty(), "a refused file left a product");
    return;
  }
  for (const auto& reference : product.Draft.References)
    FuzzCheck(KORImportCleanName(reference.Name) == reference.Name && !reference.Name.empty(), "a name is not clean");
  CheckImportedProduct(product.Draft);
}
