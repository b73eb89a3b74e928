#pragma once
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>
#include <LUMPublishCommon/platform/KORResult.h>

class KORBaseUnknown;

// The product session of the host: one product database open at a time, which the product-data
// services of platform/ work on. korhost and the tests open and close it.
namespace KORPLMSession {

// Opens a product file (closing the session before). The vault folder is found next to it. A
// CAD or mesh file (STEP, IGES, B-rep, STL, OBJ, glTF, PLY, 3MF; told by its content) is imported
// instead and tessellated at the frame's fixed 3D accuracy (docs/import.md). On failure the
// session stays closed and `message` names the problem; E_ABORT when the host's work was asked
// to stop (KORWorkStop: Ctrl-C) on the way.
ExportedByKORPlatform HRESULT OpenFile(const std::string& path, std::string& message);
// Whether the file is of a kind OpenFile reads (told by its content), and those kinds in words
// ("product files (JSON), STEP (AP203, AP214, AP242), IGES, ..."), for a person who gave another.
ExportedByKORPlatform bool IsKindOpened(const std::string& path);
ExportedByKORPlatform std::string KindsOpened();
// Same from a JSON text; a relative vault folder is taken from `baseDirectory`.
ExportedByKORPlatform HRESULT OpenText(const std::string& json, const std::string& baseDirectory, std::string& message);
// Releases every object of the session.
ExportedByKORPlatform void Close();
ExportedByKORPlatform bool IsOpen();

// The stored object of that identifier, without a reference for the caller, or null.
ExportedByKORPlatform KORBaseUnknown* Find(const std::string& id);
// Identifiers of the stored objects whose display name is `name`, in stored order.
ExportedByKORPlatform std::vector<std::string> FindByName(const std::string& name);
// Every stored identifier, in stored order.
ExportedByKORPlatform std::vector<std::string> Identifiers();
// Triangles of the object's own mesh (a reference or a distiller reference); -1 when it has none.
ExportedByKORPlatform long long TriangleCount(const std::string& id);

// What the open file is and what its lengths are: {"product file", ""}, {"STEP AP214",
// "millimetres (the file's INCH converted)"}, ...; empty when no session is open.
struct KORPLMSourceFacts {
  std::string format, units;
};
ExportedByKORPlatform KORPLMSourceFacts SourceFacts();

// Threads the ratio step of the simplification and the export use (0, the default: as many as
// the machine runs at once). The results are the same for any number.
ExportedByKORPlatform void SetThreads(unsigned threads);

}  // namespace KORPLMSession

// Holds a session open for a scope (tests, korhost).
class ExportedByKORPlatform KORPLMSessionScope {
 public:
  explicit KORPLMSessionScope(const std::string& productFile);
  ~KORPLMSessionScope();
  KORPLMSessionScope(const KORPLMSessionScope&) = delete;
  KORPLMSessionScope& operator=(const KORPLMSessionScope&) = delete;

  HRESULT Result() const { return _Result; }
  const std::string& Message() const { return _Message; }

 private:
  HRESULT _Result;
  std::string _Message;
};
