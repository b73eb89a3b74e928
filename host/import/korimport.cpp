// korimport: reads one CAD or mesh file with the CAD kernel or the mesh library and hands the
// product to the host on standard output. The host starts it for every such file it opens, so
// that a library that crashes or loops on a hostile file takes this process down, not the host.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/import/KORImportDraftStream.h"
#include "host/import/KORImportFormat.h"
#include "host/import/readers/KORImportProgress.h"
#include "host/import/readers/KORImportReader.h"

namespace {

constexpr const char* kHelp =
    "usage: korimport FILE --format KIND [--deflection MM] [--angle RADIANS] [--progress-fd FD]\n"
    "Reads a CAD or mesh file and writes the product it holds (structure, names, placements and\n"
    "triangles) to standard output in the host's import stream; korhost runs it for each such file\n"
    "it opens, in a process of its own with a deadline. Errors are one line on standard error.\n"
    "  --format KIND      step, iges, brep, stl, obj, gltf, glb, ply or 3mf\n"
    "  --deflection MM    largest distance of a B-rep's triangles from its surfaces (default 0.1)\n"
    "  --angle RADIANS    largest angle between neighbouring triangles on a curved face (default 0.35)\n"
    "  --progress-fd FD   report the phase and how far it has come on descriptor FD, a line each time\n"
    "                     something moved (korhost ends an importer that stops moving)\n"
    "\n"
    "Environment:\n"
    "  none; korhost sets KOR_IMPORTER to run another importer\n";

// The one line the host shows, then the end at once (as after success, below).
[[noreturn]] void Fail(const std::string& sentence) {
  std::fprintf(stderr, "korimport: error: %s\n", sentence.c_str());
  std::fflush(stderr);
  ::_exit(1);
}

bool Number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && out > 0 && out < 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path, key;
  KORImportOptions options;
  int progressFd = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--format" && i + 1 < argc) key = argv[++i];
    else if (arg == "--deflection" && i + 1 < argc) {
      if (!Number(argv[++i], options.LinearDeflection)) Fail("--deflection needs a length above 0");
    } else if (arg == "--angle" && i + 1 < argc) {
      if (!Number(argv[++i], options.AngularDeflection)) Fail("--angle needs an angle above 0");
    } else if (arg == "--progress-fd" && i + 1 < argc) {
      double fd = 0;
      if (!Number(argv[++i], fd) || fd != static_cast<int>(fd) || fd < 3) Fail("--progress-fd needs a descriptor above 2");
      progressFd = static_cast<int>(fd);
    } else if (path.empty() && !arg.starts_with("--")) path = arg;
    else Fail("unknown argument " + arg + " (korimport --help)");
  }
  const KORImportFormat format = KORImportFormatFromKey(key);
  if (path.empty() || format == KORImportFormat::Unknown || format == KORImportFormat::ProductFile)
    Fail("korimport needs a FILE and its --format (korimport --help)");

  // The product goes out on a descriptor of its own; whatever a library prints to standard output
  // goes nowhere instead of into the stream.
  const int product = ::dup(STDOUT_FILENO);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (product < 0 || nowhere < 0 || ::dup2(nowhere, STDOUT_FILENO) < 0) Fail("cannot set up standard output");

  KORImportProgress progress(progressFd, path);
  options.Progress = &progress;
  KORImportedProduct imported;
  std::string problem;
  if (!KORImportRead(path, format, options, imported, problem)) Fail(problem);
  progress.Enter(KORImportPhase::Sending);
  if (!KORImportDraftStream::Write(product, imported)) Fail("the host stopped reading the product");
  // Ends at once: the host has the product, and freeing a large model's documents here would
  // only delay it (their memory goes back with the process).
  std::fflush(stderr);
  ::_exit(0);
}
