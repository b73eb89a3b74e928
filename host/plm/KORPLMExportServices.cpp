// Export of product structure and meshes to the product-structure XML file (docs/kvmd-file.md),
// written to the file as it is made: the meshes' numbers never exist as text in memory.
#include <LUMPublishCommon/platform/KORPLMExportUIServices.h>
#include <LUMPublishCommon/platform/KORSysFiles.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/frame/window/KORFrmJournal.h"
#include "host/plm/KORPLMHostState.h"
#include "host/plm/KORPLMXmlFileWriter.h"

namespace {

// The pieces' numbers as one list, so that its blocks are formatted on all threads even when each
// piece is small. `Count(piece)`: the piece's numbers; `fill(piece, first, n, out)` numbers
// first .. first+n-1 of one piece.
template <class Number, class Count, class FillPiece>
void WritePieces(KORPLMXmlFileWriter& out, const KORPLMPlacedMeshes& placed, std::size_t group, unsigned threads,
                 Count count, FillPiece fill) {
  // Running totals, one entry more than there are pieces: piece p owns the numbers from starts[p]
  // up to, but not including, starts[p + 1]. Counts of 9, 0 and 6 give 0, 9, 9, 15, and the last
  // entry is the length of the list.
  std::vector<std::size_t> starts{0};  // of each piece in the list, and the list's end
  for (const KORPLMPlacedMesh& piece : placed.Pieces) starts.push_back(starts.back() + count(piece));
  out.Numbers(
      starts.back(), group, threads,
      [&](std::size_t first, std::size_t n, Number* values) {
        // The first start beyond `first` belongs to the piece after the wanted one. With starts 0,
        // 9, 9, 15 and `first` 9 the search stops at 15 and gives piece 2, so the empty piece 1 is
        // passed over.
        std::size_t piece = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), first) - starts.begin()) - 1;
        // A block may begin and end in the middle of pieces. With those starts, a block of 6
        // numbers from 6 takes 3 from piece 0, none from piece 1 and 3 from piece 2. `fill` can
        // run on several threads at once, so it may only read what it shares and write to its own
        // `values`.
        for (const std::size_t end = first + n; first < end; ++piece) {
          const std::size_t take = std::min(end, starts[piece + 1]) - first;
          fill(piece, first - starts[piece], take, values);
          values += take;
          first += take;
        }
      },
      false);
}

// `place`: move each piece by its placement; a reference's own mesh is written as it is (even a
// placement that moves nothing would turn -0 into 0).
void WritePositions(KORPLMXmlFileWriter& out, const KORPLMPlacedMeshes& placed, unsigned threads, bool place) {
  // The count is made from whole vertices, not from Positions.size(), so each piece adds a
  // multiple of 3 numbers. A boundary between vertices in the joined list is therefore also one
  // inside the piece.
  WritePieces<float>(
      out, placed, 3, threads, [](const KORPLMPlacedMesh& piece) { return piece.Mesh->VertexCount() * 3; },
      [&](std::size_t piece, std::size_t first, std::size_t n, float* values) {
        const float* positions = placed.Pieces[piece].Mesh->Positions.data() + first;
        if (!place) {
          std::copy(positions, positions + n, values);
          return;
        }
        const KORPLMPlacement& placement = placed.Pieces[piece].Placement;
        // Works on whole vertices: `first` and `n` have to be multiples of 3, or x, y and z would
        // be mixed up. The group of 3 passed above goes with this loop.
        for (std::size_t i = 0; i < n; i += 3) {
          const auto p = placement.Apply(positions + i);
          std::copy(p.begin(), p.end(), values + i);
        }
      });
}

// A piece placed through a mirror (a negative scale: the rotation is proper) would turn its
// triangles inside out; each is written with its last two corners swapped, so it faces out again.
void WriteIndices(KORPLMXmlFileWriter& out, const KORPLMPlacedMeshes& placed, unsigned threads) {
  std::vector<std::uint32_t> bases;  // each piece's first vertex in the whole mesh
  std::uint32_t base = 0;
  for (const KORPLMPlacedMesh& piece : placed.Pieces) {
    bases.push_back(base);
    base += static_cast<std::uint32_t>(piece.Mesh->VertexCount());
  }
  WritePieces<std::uint32_t>(
      out, placed, 1, threads, [](const KORPLMPlacedMesh& piece) { return piece.Mesh->Indices.size(); },
      [&](std::size_t piece, std::size_t first, std::size_t n, std::uint32_t* values) {
        const std::uint32_t* indices = placed.Pieces[piece].Mesh->Indices.data();
        const std::uint32_t shift = bases[piece];
        if (placed.Pieces[piece].Placement.Scale > 0) {
          for (std::size_t i = 0; i < n; ++i) values[i] = shift + indices[first + i];
          return;
        }
        // The block may begin and end inside a triangle: each number is taken from its corner.
        static constexpr std::size_t kMirroredCorner[3] = {0, 2, 1};
        for (std::size_t i = first; i < first + n; ++i) *values++ = shift + indices[i - i % 3 + kMirroredCorner[i % 3]];
      });
}

// Needs a reference with a mesh of its own or placed pieces, which WriteReference checks first;
// its own mesh wins if it has both. The shared pointer keeps the one-piece wrapper alive until the
// last number is written.
void WriteMesh(KORPLMXmlFileWriter& out, const KORPLMReferenceObject& reference) {
  const unsigned threads = KORPLMWorkerThreads();
  // A reference's own mesh is written as one piece.
  const std::shared_ptr<const KORPLMPlacedMeshes> placed =
      reference.Mesh() ? std::make_shared<const KORPLMPlacedMeshes>(KORPLMPlacedMeshes{{{reference.Mesh(), {}}}})
                       : reference.Placed();
  out.Raw("    <Mesh");
  out.Attribute("vertices", placed->VertexCount());
  out.Attribute("triangles", placed->TriangleCount());
  out.Raw(">\n      <Positions>");
  WritePositions(out, *placed, threads, !reference.Mesh());
  out.Raw("</Positions>\n      <Triangles>");
  WriteIndices(out, *placed, threads);
  out.Raw("</Triangles>\n    </Mesh>\n");
}

void WriteVector(KORPLMXmlFileWriter& out, const char* name, const float* values, std::size_t count) {
  out.Raw(" ");
  out.Raw(name);
  out.Raw("=\"");
  out.Numbers(values, count);
  out.Raw("\"");
}

void WriteReference(KORPLMXmlFileWriter& out, const KORPLMReferenceObject& reference, std::set<std::string>& written,
                    std::vector<const KORPLMReferenceObject*>& pending) {
  if (!written.insert(reference.Id()).second) return;
  out.Raw("  <Reference");
  out.Attribute("id", reference.Id());
  out.Attribute("name", reference.Name());
  out.Attribute("type", reference.TypeName());
  const auto& attributes = const_cast<KORPLMReferenceObject&>(reference).Attributes();
  const bool hasMesh = reference.Mesh() || reference.Placed();
  if (attributes.empty() && reference.Instances().empty() && !hasMesh) {
    out.Raw(" />\n");
    return;
  }
  out.Raw(">\n");
  for (const auto& [name, value] : attributes) {
    out.Raw("    <Attribute");
    out.Attribute("name", name);
    out.Attribute("value", value);
    out.Raw(" />\n");
  }
  for (KORPLMInstanceObject* instance : reference.Instances()) {
    const KORPLMPlacement& placement = instance->Placement();
    out.Raw("    <Instance");
    out.Attribute("id", instance->Id());
    out.Attribute("name", instance->Name());
    out.Attribute("reference", instance->ResolveReference()->Id());
    WriteVector(out, "position", placement.Translation.data(), 3);
    // Only a turned instance carries its rotation: files of translated assemblies read as before.
    if (placement.Rotated) WriteVector(out, "rotation", placement.Rotation.data(), 9);
    // And only a scaled one its scale (mesh scenes, mirrored CAD instances).
    if (placement.Scaled()) WriteVector(out, "scale", &placement.Scale, 1);
    out.Raw(" />\n");
    pending.push_back(instance->ResolveReference());
  }
  if (hasMesh) WriteMesh(out, reference);
  out.Raw("  </Reference>\n");
}

// Why the file could not be written, in the frame's journal where the host tells its faults: the
// module's notice says only that the export failed.
void TellFailure(const KORUnicodeString& path, int error) {
  const std::filesystem::path file(path.Utf8());
  const std::string folder = file.parent_path().empty() ? std::string("the working folder") : file.parent_path().string();
  KORFrmJournal::Add({KORFrmJournal::Kind::Error, "export", "",
                      "the export " + file.filename().string() + " could not be written in " + folder + ": " +
                          std::strerror(error ? error : EIO),
                      0});
}

}  // namespace

HRESULT KORPLMExportUIServices::ExportToKVMDWithXMLMesh(const KORListPtrKORIPLMComponent& components,
                                                        const KORUnicodeString& path) {
  if (!KORPLMCurrentDatabase() || components.Size() == 0 || path.IsEmpty()) return E_INVALIDARG;
  std::vector<const KORPLMReferenceObject*> roots;
  for (int i = 1; i <= components.Size(); ++i) {
    KORPLMObject* object = components[i] ? KORPLMAsObject(components[i]) : nullptr;
    const KORPLMReferenceObject* reference = object ? object->ResolveReference() : nullptr;
    if (!reference) return E_INVALIDARG;
    roots.push_back(reference);
  }

  KORFileHandle file = nullptr;
  errno = 0;
  if (FAILED(KORFOpen(path, "wb", &file))) {
    TellFailure(path, errno);
    return E_FAIL;
  }
  bool written = false;
  int writeError = 0;
  {
    KORPLMXmlFileWriter out(file);
    out.Raw("<?xml version=\"1.0\"?>\n<ProductStructure format=\"kvmd-xml\" version=\"1\">\n  <Roots>\n");
    for (const KORPLMReferenceObject* reference : roots) {
      out.Raw("    <Root");
      out.Attribute("reference", reference->Id());
      out.Raw(" />\n");
    }
    out.Raw("  </Roots>\n");
    std::set<std::string> done;
    std::vector<const KORPLMReferenceObject*> pending(roots.rbegin(), roots.rend());
    while (!pending.empty() && out.Ok()) {
      const KORPLMReferenceObject* next = pending.back();
      pending.pop_back();
      WriteReference(out, *next, done, pending);
    }
    out.Raw("</ProductStructure>\n");
    written = out.Flush();
    writeError = out.WriteError();
  }
  errno = 0;
  const bool closed = SUCCEEDED(KORFClose(file));
  if (!closed && !writeError) writeError = errno ? errno : EIO;  // the last bytes go at the close
  if (!written || !closed) {
    // A stop of the host's work is no fault of the file's; anything else is told with its cause.
    if (writeError) TellFailure(path, writeError);
    KORDeleteFile(path);
    return E_FAIL;
  }
  return S_OK;
}
