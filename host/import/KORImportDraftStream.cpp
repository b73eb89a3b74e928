/*
 * Carries an imported product from one process to another as a flat run of bytes. Write sends a
 * header, the references with their meshes, the instances and an end mark; Read takes the same
 * fields back in the same order from a callback that yields bytes. Fields have no tags and numbers
 * travel as they lie in memory, so both sides must agree on order, width and byte order. Read
 * checks counts and links before it uses them, and a failure leaves the product empty.
 */
#include "host/import/KORImportDraftStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "host/plm/KORPLMDatabase.h"

namespace KORImportDraftStream {
namespace {

// The 16 characters fill the array with no closing NUL, so it is written and compared by its size,
// never as a C string.
constexpr char kMagic[16] = {'K', 'O', 'R', 'I', 'M', 'P', 'O', 'R', 'T', '-', 'D', 'R', 'A', 'F', 'T', '\n'};
// Read accepts this number alone, so a change to the layout needs a new one here.
constexpr std::uint32_t kVersion = 1;
constexpr char kEnd[4] = {'E', 'N', 'D', '\n'};

// Far above any real model, and what keeps a damaged stream from asking for absurd memory; the
// meshes' data itself only takes memory as it arrives.
constexpr std::uint32_t kMaxText = 64 * 1024;
constexpr std::uint32_t kMaxReferences = 4'000'000;
constexpr std::uint32_t kMaxInstances = 4'000'000;
constexpr std::uint32_t kMaxTriangles = 20'000'000;  // one mesh; as the product file allows
// Room for triangles that share no corner: 20,000,000 triangles give at most 60,000,000 vertices.
constexpr std::uint32_t kMaxVertices = 3 * kMaxTriangles;

// Writes through a buffer of its own.
class Writer {
 public:
  explicit Writer(int fd) : _Fd(fd), _Buffer(new char[kCapacity]) {}
  void Bytes(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size && _Ok) {
      // Flushing happens only when more bytes meet a full buffer, so the last bytes stay here
      // until Flush is called; no destructor does it.
      if (_Used == kCapacity) Flush();
      const std::size_t n = std::min(size, kCapacity - _Used);
      std::memcpy(_Buffer.get() + _Used, p, n);
      _Used += n;
      p += n;
      size -= n;
    }
  }
  void U32(std::uint32_t v) { Bytes(&v, sizeof v); }
  void Text(const std::string& text) {
    // Cut to the same limit, in bytes, that Reader::Text enforces, so a very long name is
    // shortened instead of making the whole stream refused.
    const std::string cut = text.substr(0, kMaxText);
    U32(static_cast<std::uint32_t>(cut.size()));
    Bytes(cut.data(), cut.size());
  }
  // A short write goes on from where it stopped and an interrupted one is repeated. Any other
  // failure clears _Ok for good: later bytes are dropped and each later Flush answers false.
  bool Flush() {
    for (std::size_t done = 0; done < _Used && _Ok;) {
      const ssize_t n = ::write(_Fd, _Buffer.get() + done, _Used - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _Ok = false;
      else done += static_cast<std::size_t>(n);
    }
    _Used = 0;
    return _Ok;
  }

 private:
  static constexpr std::size_t kCapacity = 1u << 20;
  int _Fd;
  std::unique_ptr<char[]> _Buffer;
  std::size_t _Used = 0;
  bool _Ok = true;
};

// Reads from the source through a buffer; every read either gives what was asked or fails.
class Reader {
 public:
  explicit Reader(const Source& source) : _Source(source), _Buffer(new char[kCapacity]) {}
  bool Bytes(void* into, std::size_t size) {
    char* p = static_cast<char*>(into);
    while (size) {
      if (_At == _Have) {
        _At = 0;
        // The source may give fewer bytes than asked, and the loop asks again; 0 counts as the
        // end, whatever its cause. Bytes beyond the current field stay buffered for the next read.
        _Have = _Source(_Buffer.get(), kCapacity);
        if (_Have == 0) return false;
      }
      const std::size_t n = std::min(size, _Have - _At);
      std::memcpy(p, _Buffer.get() + _At, n);
      _At += n;
      p += n;
      size -= n;
    }
    return true;
  }
  bool U32(std::uint32_t& v) { return Bytes(&v, sizeof v); }
  bool Text(std::string& text) {
    std::uint32_t size = 0;
    if (!U32(size) || size > kMaxText) return false;
    text.resize(size);
    return Bytes(text.data(), size);
  }
  // `count` values, taken in blocks as they arrive, so a count the stream does not back takes no
  // memory beyond one block.
  template <class T>
  bool Values(std::vector<T>& out, std::size_t count) {
    // 262,144 values, 1 MiB of floats or indices. A stream that claims 180,000,000 coordinates and
    // then ends fails in the first block.
    constexpr std::size_t kBlock = 1u << 18;
    out.clear();
    while (out.size() < count) {
      const std::size_t n = std::min(kBlock, count - out.size());
      const std::size_t at = out.size();
      out.resize(at + n);
      if (!Bytes(out.data() + at, n * sizeof(T))) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kCapacity = 1u << 20;
  // Held by reference, so the source must outlive the reader.
  const Source& _Source;
  std::unique_ptr<char[]> _Buffer;
  // The unread bytes lie from _At up to _Have; when the two are equal the buffer is empty.
  std::size_t _At = 0, _Have = 0;
};

bool AllFinite(const float* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

}  // namespace

bool Write(int fd, const KORImportedProduct& product) {
  Writer out(fd);
  out.Bytes(kMagic, sizeof kMagic);
  out.U32(kVersion);
  out.Text(product.Format);
  out.Text(product.Units);
  const KORPLMProductDraft& draft = product.Draft;
  out.U32(static_cast<std::uint32_t>(draft.References.size()));
  for (const KORPLMDraftReference& reference : draft.References) {
    // Only assembly or not is kept: any other type comes back as Part. Ids are not sent either,
    // since Read makes them from the position.
    out.U32(reference.Type == KORImportTypes::Assembly ? 1 : 0);
    out.Text(reference.Name);
    const KORPLMMesh* mesh = reference.Mesh.get();
    // A reference without a mesh sends two zeros and no mesh bytes, which Read takes as the sign
    // to go on to the next reference.
    out.U32(mesh ? static_cast<std::uint32_t>(mesh->VertexCount()) : 0);
    out.U32(mesh ? static_cast<std::uint32_t>(mesh->TriangleCount()) : 0);
    if (mesh) {
      out.Bytes(mesh->Positions.data(), mesh->VertexCount() * 3 * sizeof(float));
      out.Bytes(mesh->Indices.data(), mesh->TriangleCount() * 3 * sizeof(std::uint32_t));
    }
  }
  out.U32(static_cast<std::uint32_t>(draft.Instances.size()));
  for (const KORPLMDraftInstance& instance : draft.Instances) {
    out.U32(static_cast<std::uint32_t>(instance.Parent));
    out.U32(static_cast<std::uint32_t>(instance.Reference));
    out.Text(instance.Name);
    const KORPLMPlacement& p = instance.Placement;
    // Read takes these three fields back as one block of 13 floats, 52 bytes: rotation at 0 to 8,
    // scale at 9, translation at 10 to 12.
    out.Bytes(p.Rotation.data(), sizeof p.Rotation);
    out.Bytes(&p.Scale, sizeof p.Scale);
    out.Bytes(p.Translation.data(), sizeof p.Translation);
  }
  out.Bytes(kEnd, sizeof kEnd);
  // Sends what is still buffered, and also reports a write that failed anywhere earlier.
  return out.Flush();
}

bool Read(const Source& source, KORImportedProduct& product, std::string& problem) {
  product = {};
  Reader in(source);
  // Clearing the product destroys the elements that `reference` and `instance` refer to, so a
  // caller must return at once.
  const auto fail = [&](const std::string& what) {
    problem = what;
    product = {};
    return false;
  };
  char magic[sizeof kMagic];
  std::uint32_t version = 0;
  if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 || !in.U32(version) ||
      version != kVersion)
    return fail("the importer's answer does not begin as an imported product does");
  if (!in.Text(product.Format) || !in.Text(product.Units)) return fail("the importer's answer ends in its header");
  std::uint32_t references = 0;
  if (!in.U32(references) || references > kMaxReferences) return fail("the importer's answer lists too many references");
  KORPLMProductDraft& draft = product.Draft;
  // The count is only a claim so far: 4,000,000 references reserve room for 65,536, and the list
  // grows as they really arrive.
  draft.References.reserve(std::min<std::uint32_t>(references, 1u << 16));
  for (std::uint32_t i = 0; i < references; ++i) {
    KORPLMDraftReference& reference = draft.References.emplace_back();
    std::uint32_t kind = 0, vertices = 0, triangles = 0;
    if (!in.U32(kind) || kind > 1 || !in.Text(reference.Name) || !in.U32(vertices) || !in.U32(triangles))
      return fail("the importer's answer ends or breaks in reference " + std::to_string(i + 1));
    // Ids count from 1 while the links of instances count from 0: link 0 means "ref-1".
    reference.Id = "ref-" + std::to_string(i + 1);
    reference.Type = kind ? KORImportTypes::Assembly : KORImportTypes::Part;
    // Both counts are zero or neither is: 8 vertices with 12 triangles pass, 8 with none do not.
    if (vertices > kMaxVertices || triangles > kMaxTriangles || (vertices == 0) != (triangles == 0))
      return fail("the mesh of reference " + std::to_string(i + 1) + " has impossible sizes");
    if (!triangles) continue;
    auto mesh = std::make_shared<KORPLMMesh>();
    if (!in.Values(mesh->Positions, std::size_t{vertices} * 3) || !in.Values(mesh->Indices, std::size_t{triangles} * 3))
      return fail("the importer's answer ends in the mesh of reference " + std::to_string(i + 1));
    if (!AllFinite(mesh->Positions.data(), mesh->Positions.size()))
      return fail("the mesh of reference " + std::to_string(i + 1) + " holds a coordinate that is not a number");
    // With 8 vertices the valid indices are 0 to 7. This needs the whole mesh read, as does the
    // check of the coordinates.
    if (std::any_of(mesh->Indices.begin(), mesh->Indices.end(), [&](std::uint32_t v) { return v >= vertices; }))
      return fail("a triangle of reference " + std::to_string(i + 1) + " uses a vertex it does not have");
    reference.Mesh = std::move(mesh);
  }
  std::uint32_t instances = 0;
  if (!in.U32(instances) || instances > kMaxInstances) return fail("the importer's answer lists too many instances");
  draft.Instances.reserve(std::min<std::uint32_t>(instances, 1u << 16));
  for (std::uint32_t i = 0; i < instances; ++i) {
    KORPLMDraftInstance& instance = draft.Instances.emplace_back();
    std::uint32_t parent = 0, target = 0;
    std::array<float, 13> numbers{};  // rotation, scale, translation
    if (!in.U32(parent) || !in.U32(target) || !in.Text(instance.Name) || !in.Bytes(numbers.data(), sizeof numbers))
      return fail("the importer's answer ends or breaks in instance " + std::to_string(i + 1));
    // Links are positions in the list of references, which is complete by now; with no references,
    // any instance is refused.
    if (parent >= references || target >= references)
      return fail("instance " + std::to_string(i + 1) + " links references the answer does not hold");
    // Index 9 is the scale: zero would shrink the part to a point, while a negative value passes.
    if (!AllFinite(numbers.data(), numbers.size()) || numbers[9] == 0)
      return fail("the placement of instance " + std::to_string(i + 1) + " is not a placement");
    instance.Parent = parent;
    instance.Reference = target;
    instance.Id = "inst-" + std::to_string(i + 1);
    instance.Type = KORPLMBuiltinTypes::Instance;
    std::array<double, 9> rotation{};
    std::copy(numbers.begin(), numbers.begin() + 9, rotation.begin());
    instance.Placement =
        KORPLMPlacement::FromMatrix(rotation, numbers[9], {numbers[10], numbers[11], numbers[12]});
  }
  char end[sizeof kEnd];
  if (!in.Bytes(end, sizeof end) || std::memcmp(end, kEnd, sizeof end) != 0)
    return fail("the importer's answer does not end as an imported product does");
  char more = 0;
  // Here a failed read is the good outcome. It asks the source again when the buffer is empty, so
  // success waits until the source reports its end. A source that gives up at a deadline looks the
  // same, which is why KORImportRunChild also asks child.Ended().
  if (in.Bytes(&more, 1)) return fail("the importer's answer goes on after its end");
  return true;
}

}  // namespace KORImportDraftStream
