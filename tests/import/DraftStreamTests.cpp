// The stream the importer answers on: what is written is read back exactly, and what a broken or
// hostile importer could send is refused before it is used.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "host/import/KORImportDraftStream.h"

namespace {

// Gives the product both tests send: a triangle part placed once in an assembly that has no mesh.
// Ids stay empty here, and the lengths of the texts and the order of the references fix the byte
// offsets used in BrokenStreamsAreRefused, so a change to either must be carried over there.
KORImportedProduct Sample() {
  KORImportedProduct product;
  product.Format = "STEP AP214";
  product.Units = "in millimetres";
  auto mesh = std::make_shared<KORPLMMesh>();
  mesh->Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  mesh->Indices = {0, 1, 2};
  product.Draft.References.push_back({"", "Assembly", KORImportTypes::Assembly, {}, nullptr});
  product.Draft.References.push_back({"", "Tri", KORImportTypes::Part, {}, mesh});
  KORPLMDraftInstance turned;
  turned.Parent = 0;
  turned.Reference = 1;
  turned.Name = "Turned";
  // A quarter turn about z with a negative scale, so a mirrored placement has to survive the
  // stream too; all its numbers are exact as floats, which lets the reading test compare with
  // equality.
  turned.Placement = KORPLMPlacement::FromMatrix({0, -1, 0, 1, 0, 0, 0, 0, 1}, -2, {1, 2, 3});
  product.Draft.Instances.push_back(turned);
  return product;
}

// The bytes Write sends through a real pipe.
std::string Written(const KORImportedProduct& product) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  std::string bytes;
  // The pipe is drained while Write runs, since a pipe holds only a limited amount and a larger
  // product would block the writer for good.
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  });
  EXPECT_TRUE(KORImportDraftStream::Write(fds[1], product));
  ::close(fds[1]);
  // The reader's loop ends only when the write end is closed, so the close must come before this
  // join, and bytes may be used only after it.
  reader.join();
  ::close(fds[0]);
  return bytes;
}

bool ReadBytes(const std::string& bytes, KORImportedProduct& product, std::string& problem) {
  std::size_t at = 0;
  return KORImportDraftStream::Read(
      [&](char* into, std::size_t size) {
        // Gives what is left when more is asked for, and 0 once all is handed out, which is how
        // the stream's end shows to Read.
        const std::size_t n = std::min(size, bytes.size() - at);
        std::memcpy(into, bytes.data() + at, n);
        at += n;
        return n;
      },
      product, problem);
}

TEST(ImportDraftStream, WhatIsWrittenIsReadBackWithIdentifiers) {
  KORImportedProduct read;
  std::string problem;
  ASSERT_TRUE(ReadBytes(Written(Sample()), read, problem)) << problem;
  EXPECT_EQ(read.Format, "STEP AP214");
  EXPECT_EQ(read.Units, "in millimetres");
  ASSERT_EQ(read.Draft.References.size(), 2u);
  // Sample left the Id empty; the identifier read back is the position counted from one.
  EXPECT_EQ(read.Draft.References[0].Id, "ref-1");
  EXPECT_EQ(read.Draft.References[0].Type, KORImportTypes::Assembly);
  EXPECT_EQ(read.Draft.References[0].Mesh, nullptr);
  EXPECT_EQ(read.Draft.References[1].Name, "Tri");
  EXPECT_EQ(read.Draft.References[1].Mesh->Indices, (std::vector<std::uint32_t>{0, 1, 2}));
  ASSERT_EQ(read.Draft.Instances.size(), 1u);
  const KORPLMDraftInstance& instance = read.Draft.Instances[0];
  EXPECT_EQ(instance.Id, "inst-1");
  EXPECT_EQ(instance.Placement.Rotation, (std::array<float, 9>{0, -1, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(instance.Placement.Scale, -2);
  EXPECT_EQ(instance.Placement.Translation, (std::array<float, 3>{1, 2, 3}));
}

TEST(ImportDraftStream, BrokenStreamsAreRefused) {
  const std::string good = Written(Sample());
  // Overwrites bytes in place and keeps the length, so every offset behind the change still holds.
  // With the sample, the reference count lies at 52, the first kind at 56 and the second mesh's
  // positions at 99.
  auto with = [&](std::size_t at, const std::string& bytes) {
    std::string out = good;
    out.replace(at, bytes.size(), bytes);
    return out;
  };
  // Header 16 + 4, two texts (4 + 10, 4 + 14), the reference count; the first reference's kind.
  const std::size_t references = 16 + 4 + 14 + 18, firstKind = references + 4;
  // The first reference (kind, name, two counts), the second's kind, name and counts.
  const std::size_t secondMesh = firstKind + 4 + 4 + 8 + 4 + 4 + 4 + 4 + 3 + 4 + 4;
  const float nan = std::nanf("");
  std::string nanBytes(sizeof nan, '\0');
  std::memcpy(nanBytes.data(), &nan, sizeof nan);
  // The triangle has three vertices, so its indices may be 0 to 2 and 7 is out of range. Its nine
  // floats take 36 bytes, which puts the second index, the one overwritten below, at 99 + 36 + 4 =
  // 139.
  const std::uint32_t outOfRange = 7, huge = 0xFFFFFFFF;
  auto word = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  struct Case {
    const char* what;
    std::string bytes, words;
  } cases[] = {
      {"empty", "", "does not begin as"},
      {"another program's output", "hello\n", "does not begin as"},
      {"cut in a mesh", good.substr(0, secondMesh + 10), "ends in the mesh of reference 2"},
      {"cut before its end", good.substr(0, good.size() - 2), "does not end as"},
      {"more after its end", good + "x", "goes on after its end"},
      {"too many references", with(references, word(huge)), "too many references"},
      {"a kind that is none", with(firstKind, word(9)), "breaks in reference 1"},
      {"a coordinate that is no number", with(secondMesh, nanBytes), "not a number"},
      {"a vertex it does not have", with(secondMesh + 36 + 4, word(outOfRange)), "uses a vertex it does not have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORImportedProduct read;
    std::string problem;
    EXPECT_FALSE(ReadBytes(c.bytes, read, problem));
    // Checking the words makes sure that each stream is refused for its own defect and not for an
    // earlier one.
    EXPECT_NE(problem.find(c.words), std::string::npos) << problem;
    // Holds even where the first reference was sound, as in the cut at byte 109, inside the second
    // reference's mesh.
    EXPECT_TRUE(read.Draft.References.empty());
  }
}

}  // namespace
