#pragma once
#include <string>

namespace devserver {

// three.js and its orbit controls, read once at start-up from the installed Debian package
// (libjs-three), for the media page's 3D preview. Nothing is fetched from elsewhere.
struct ViewerScripts {
  std::string three;          // three.min.js
  std::string orbitControls;  // examples/js/controls/OrbitControls.js (optional)
  std::string missing;        // when three.js could not be read: what to do about it
  bool available() const { return missing.empty(); }
};

// Reads the scripts from the package's folder (usually /usr/share/javascript/three).
ViewerScripts loadViewerScripts(const std::string& threeDir);

}  // namespace devserver
