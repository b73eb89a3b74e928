/*
 * Reads the 3D preview's scripts into memory. Without three.js the result carries an explanation
 * and the controls are not tried.
 */
#include "devserver/ViewerScripts.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace devserver {

namespace {
bool readFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  // An empty file counts as unreadable, just like one that cannot be opened.
  return !out.empty();
}
}  // namespace

ViewerScripts loadViewerScripts(const std::string& threeDir) {
  ViewerScripts scripts;
  std::filesystem::path dir(threeDir);
  if (!readFile(dir / "three.min.js", scripts.three)) {
    scripts.missing = "The 3D preview needs three.js, which the server did not find in " + threeDir +
                      ". Install the Debian package libjs-three (scripts/setup does) and restart the devserver.";
    return scripts;
  }
  // The result is ignored on purpose: without the controls, orbitControls stays empty and
  // available() still holds.
  readFile(dir / "examples" / "js" / "controls" / "OrbitControls.js", scripts.orbitControls);
  return scripts;
}

}  // namespace devserver
