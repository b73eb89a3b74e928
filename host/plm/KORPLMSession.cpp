/*
 * Holds the host's single state object and opens, queries and closes the product database inside
 * it. OpenFile picks the route by detected format: CAD and mesh files go to the importer, while
 * other input is read whole and passed to the local Open, which has the JSON parsed. Both routes
 * close the old session first and install a database only on success, so a failed opening leaves
 * none. The queries fetch the current database on each call and answer null, empty or -1 without
 * one.
 */
#include "host/plm/KORPLMSession.h"

#include "host/system/KORParallelFor.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/plm/KORPLMHostState.h"
#include "host/plm/KORPLMImportedFile.h"
#include "host/plm/KORPLMProductFile.h"

KORPLMHostState& KORPLMState() {
  // Built on the first call, so code that runs during static initialization can use it too.
  static KORPLMHostState state;
  return state;
}

namespace {

HRESULT Open(const std::string& json, const std::string& baseDirectory, const std::string& sourceName,
             std::string& message) {
  KORPLMSession::Close();
  std::unique_ptr<KORPLMDatabase> db;
  const HRESULT hr = KORPLMReadProductFile(json, baseDirectory, db, message, sourceName);
  if (FAILED(hr)) return hr;
  KORPLMState().Database = std::move(db);
  return S_OK;
}

}  // namespace

namespace KORPLMSession {

bool IsKindOpened(const std::string& path) { return KORImportDetectFileFormat(path) != KORImportFormat::Unknown; }

std::string KindsOpened() { return KORImportReadableFormats(); }

HRESULT OpenText(const std::string& json, const std::string& baseDirectory, std::string& message) {
  return Open(json, baseDirectory, "", message);
}

HRESULT OpenFile(const std::string& path, std::string& message) {
  Close();
  const KORImportFormat format = KORImportDetectFileFormat(path);
  // An unknown format is refused only for a regular file. A missing path goes on to the "cannot be
  // read" message below, and a pipe is read as product text.
  if (format == KORImportFormat::Unknown && std::filesystem::is_regular_file(path)) {
    message = std::string("it is none of the kinds of file the host opens: ") + KORImportReadableFormats();
    return E_FAIL;
  }
  if (format != KORImportFormat::ProductFile && format != KORImportFormat::Unknown) {
    std::unique_ptr<KORPLMDatabase> db;
    const HRESULT hr = KORPLMOpenImportedFile(path, format, db, message);
    if (SUCCEEDED(hr)) KORPLMState().Database = std::move(db);
    return hr;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    message = "product file '" + path + "' cannot be read";
    return E_FAIL;
  }
  // Read at once into its full size: a large file grown piece by piece is copied again and again.
  std::string text;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0);
  // On a pipe the seek fails and tellg gives -1, so the other branch runs; it reads through rdbuf,
  // which the stream's failed state does not block. An empty file also goes there and yields an
  // empty text.
  if (size > 0) {
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), size);
    // Cuts the text to what was really read: if 1000 bytes were expected and 900 came, no 100 zero
    // characters trail the JSON.
    text.resize(static_cast<std::size_t>(in.gcount()));
  } else {
    std::ostringstream rest;  // a file whose size is not known ahead (a pipe)
    rest << in.rdbuf();
    text = rest.str();
  }
  const HRESULT hr = Open(text, std::filesystem::path(path).parent_path().string(), path, message);
  // Open has already moved the new database into the state, so the pointer is set here.
  if (SUCCEEDED(hr)) KORPLMState().Database->SourceName = path;
  return hr;
}

void Close() { KORPLMState().Database.reset(); }

bool IsOpen() { return KORPLMCurrentDatabase() != nullptr; }

KORBaseUnknown* Find(const std::string& id) {
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  if (!db) return nullptr;
  KORPLMObject* object = db->Find(id);
  return object ? static_cast<KORBaseUnknown*>(object) : nullptr;
}

std::vector<std::string> FindByName(const std::string& name) {
  std::vector<std::string> ids;
  if (KORPLMDatabase* db = KORPLMCurrentDatabase())
    for (KORPLMObject* object : db->Objects())
      if (object->Name() == name) ids.push_back(object->Id());
  return ids;
}

std::vector<std::string> Identifiers() {
  std::vector<std::string> ids;
  if (KORPLMDatabase* db = KORPLMCurrentDatabase())
    for (KORPLMObject* object : db->Objects()) ids.push_back(object->Id());
  return ids;
}

KORPLMSourceFacts SourceFacts() {
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  if (!db) return {};
  return {db->SourceFormat, db->SourceUnits};
}

void SetThreads(unsigned threads) { KORPLMState().Threads = threads; }

long long TriangleCount(const std::string& id) {
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  // A closed session, an unknown identifier and an object of another class all end as a null
  // pointer here, and so as -1.
  auto* reference = db ? dynamic_cast<KORPLMReferenceObject*>(db->Find(id)) : nullptr;
  return reference ? reference->TriangleCount() : -1;
}

}  // namespace KORPLMSession

// A failed opening does not show in the construction itself; check Result() before using the
// session.
KORPLMSessionScope::KORPLMSessionScope(const std::string& productFile) {
  _Result = KORPLMSession::OpenFile(productFile, _Message);
}

// Closes whatever session is open by then, not just its own, so scopes do not nest: an inner one
// replaces the outer's database and leaves none behind.
KORPLMSessionScope::~KORPLMSessionScope() { KORPLMSession::Close(); }

unsigned KORPLMWorkerThreads() {
  const unsigned threads = KORPLMState().Threads;
  return threads ? threads : KORMachineThreads();
}
