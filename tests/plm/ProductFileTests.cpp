/*
 * Opens product files and checks that good ones give the expected structure and that bad ones are
 * refused with a message naming the problem. The bad cases share one valid JSON text: each
 * replaces a piece of it, opens the result and looks for a fragment of the expected message. A
 * refused file must also leave no session open and no live objects behind. The remaining tests
 * cover links inside the product folder, how a file is named in messages, and the provider
 * settings. The session is static, so a test that opens one successfully without a scope closes it
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <LUMPublishCommon/platform/KORIPLMComponent.h>

#include "host/objectmodel/KORLiveObjects.h"
#include "host/plm/KORPLMSession.h"
#include "tests/support/SampleProduct.h"
#include "tests/support/TempDir.h"

namespace {

// Identifiers of occurrences are paths of instance identifiers that start at the root reference,
// such as prd-bicycle/inst-rear-wheel. Plain identifiers find references, instances, documents and
// the analysis.
TEST(ProductFile, SampleOpensWithItsStructure) {
  KORPLMSessionScope session(SampleProductPath());
  ASSERT_EQ(session.Result(), S_OK) << session.Message();
  // Parts, sub-assembly, instances, occurrences of both levels, documents, the analysis.
  for (const char* id : {"prd-bicycle", "prd-drivetrain", "prt-wheel", "inst-front-wheel", "prd-bicycle/inst-rear-wheel",
                         "prd-bicycle/inst-drivetrain/inst-pedal-left", "doc-manual", "doc-maintenance", "ana-frame-stress"})
    EXPECT_NE(KORPLMSession::Find(id), nullptr) << id;
  // The three counts come to 4608, 2208 and 432. They are tied to the meshes described in the
  // sample product and have to change with them.
  EXPECT_EQ(KORPLMSession::TriangleCount("prt-wheel"), 2 * 96 * 24);
  EXPECT_EQ(KORPLMSession::TriangleCount("prt-saddle"), 2 * 48 * 23);
  EXPECT_EQ(KORPLMSession::TriangleCount("prt-pedal"), 12 * 6 * 6);
  EXPECT_EQ(KORPLMSession::FindByName("Front wheel").size(), 2u);  // the instance and its occurrence
}

// A small valid file; each bad case below changes one thing.
const std::string Valid = R"({
  "types": [{"name": "Part", "base": "NRXReference"}],
  "references": [
    {"id": "a", "type": "Part", "instances": [{"id": "i1", "reference": "b"}]},
    {"id": "b", "type": "Part", "mesh": {"shape": "sphere", "radius": 1, "segments": 8, "rings": 4}}
  ],
  "documents": [{"id": "d", "type": "Document", "files": ["f.pdf"]}]
})";

// One case of the parameterised test below. The text to replace must occur in the valid file, and
// since only its first occurrence is changed it has to be long enough to hit the intended place.
struct BadFile {
  const char* name;
  std::string from, to;  // replace `from` by `to` in Valid
  const char* message;   // part of the expected message
};

// GoogleTest finds this by argument lookup and prints the name of the case. Without it the
// parameter would be shown as raw bytes.
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

// Changes the first occurrence only. For example, the type of reference b is reached by searching
// for it together with the "mesh" that follows, because reference a has the same type earlier in
// the text. A piece that is not found fails the test, since the valid file would otherwise be
// opened unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Reference `b` replaced by a chain of `length` references more; each of `fan` instances of a
// link uses the next, with identifiers of `idLength` characters; the last uses `closeTo` if set.
std::string Chain(std::size_t length, std::size_t fan = 1, std::size_t idLength = 2, const std::string& closeTo = "") {
  // Chain(2) gives b with an instance of c1, c1 with an instance of c2, and c2 as a leaf: one
  // reference more than the length, the first of them taking the place of b. With a fan of 2 the
  // number of occurrences doubles at each link while the text grows only linearly.
  std::string text;
  for (std::size_t level = 0; level < length; ++level) {
    const std::string id = level == 0 ? "b" : "c" + std::to_string(level);
    text += R"({"id": ")" + id + R"(", "type": "Part", "instances": [)";
    for (std::size_t k = 0; k < fan; ++k) {
      std::string instance = "i" + std::to_string(level) + "-" + std::to_string(k);
      // Pads with x up to the wanted length. The maximum keeps a short length from cutting the
      // identifier: i0-0 and i0-1 would both become i0 at two characters and clash.
      instance.resize(std::max(idLength, instance.size()), 'x');
      text += std::string(k ? ", " : "") + R"({"id": ")" + instance + R"(", "reference": "c)" + std::to_string(level + 1) + R"("})";
    }
    text += "]},\n";
  }
  // Closing to a makes the cycle run through the whole chain, because a already has an instance of
  // b.
  const std::string back = closeTo.empty() ? "" : R"(, "instances": [{"id": "back", "reference": ")" + closeTo + R"("}])";
  return text + R"({"id": "c)" + std::to_string(length) + R"(", "type": "Part")" + back + "}";
}

// Has to match the text of reference b in the valid file character for character, or the
// replacement finds nothing.
const std::string kReferenceB = R"({"id": "b", "type": "Part", "mesh": {"shape": "sphere", "radius": 1, "segments": 8, "rings": 4}})";

class BadProductFile : public testing::TestWithParam<BadFile> {};

TEST_P(BadProductFile, IsRefusedWithAMessageNamingTheProblem) {
  TempDir dir, elsewhere;
  // The valid file names no vault, and its document is then looked for in the folder called vault.
  // With the stored file in place, a case fails for the one thing it changes.
  dir.write("vault/f.pdf", "%PDF-1.4\n");
  // Ways out of the product file's folder: a link to a file elsewhere and a vault that links there.
  const std::string secret = elsewhere.write("f.pdf", "secret");
  std::filesystem::create_symlink(secret, dir.path() / "vault" / "link.pdf");
  std::filesystem::create_directory_symlink(elsewhere.path(), dir.path() / "linked-vault");
  const BadFile& c = GetParam();
  std::string message;
  // Counted before opening, so that objects which were already alive are not held against the
  // loader.
  const std::size_t liveBefore = KORLiveObjects::Count();
  const HRESULT hr = KORPLMSession::OpenText(Replace(Valid, c.from, c.to), dir.str(), message);
  // Failure codes are negative as HRESULT values. The cases differ in their code, so the sign and
  // the message are what is checked.
  EXPECT_LT(hr, 0);
  EXPECT_NE(message.find(c.message), std::string::npos) << message;
  EXPECT_FALSE(KORPLMSession::IsOpen());
  // Whatever the loader built before it refused is gone again.
  EXPECT_EQ(KORLiveObjects::Count(), liveBefore) << testing::PrintToString(KORLiveObjects::Describe());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadProductFile,
    testing::Values(
        // Malformed JSON is told with the place it goes wrong.
        BadFile{"NotJson", R"("types")", R"("types)", "not valid JSON at line 2, column "},
        BadFile{"CutOff", R"(, "files": ["f.pdf"]}]
})", R"(, "fil)", "not valid JSON at line 7, column 53: syntax error while parsing object key - invalid string: missing closing quote"},
        BadFile{"NotANumber", R"("radius": 1)", R"("radius": NaN)", "not valid JSON at line 5, column "},
        BadFile{"NumberBeyondDouble", R"("radius": 1)", R"("radius": 1e400)", "not valid JSON"},
        BadFile{"MissingId", R"("id": "b", )", "", "references[1]: missing field 'id'"},
        BadFile{"MissingType", R"("id": "a", "type": "Part", )", R"("id": "a", )", "references[0]: missing field 'type'"},
        BadFile{"IdNotAString", R"("id": "d")", R"("id": 7)", "documents[0]: field 'id' must be a string"},
        BadFile{"RadiusNotANumber", R"("radius": 1)", R"("radius": "big")", "field 'radius' must be a number"},
        BadFile{"InstancesNotAnArray", R"("instances": [{"id": "i1", "reference": "b"}])", R"("instances": {})",
                "field 'instances' must be an array"},
        BadFile{"UnknownShape", R"("shape": "sphere")", R"("shape": "blob")", "unknown shape 'blob'"},
        BadFile{"ShapeOutOfRange", R"("segments": 8)", R"("segments": 2)", "out of range"},
        BadFile{"UnknownType", R"("type": "Part", "mesh")", R"("type": "Gear", "mesh")", "type 'Gear' is not known"},
        BadFile{"UnknownTarget", R"("reference": "b")", R"("reference": "c")", "reference 'c' is not a reference"},
        BadFile{"DuplicateId", R"("id": "d")", R"("id": "a")", "identifier 'a' is used twice"},
        BadFile{"SelfCycle", R"("reference": "b")", R"("reference": "a")", "reference cycle: a -> a"},
        BadFile{"LongCycle", R"("type": "Part", "mesh")",
                R"("type": "Part", "instances": [{"id": "i2", "reference": "a"}], "mesh")", "reference cycle: a -> b -> a"},
        BadFile{"MissingStoredFile", R"("f.pdf")", R"("g.pdf")", "stored file 'g.pdf' of document 'd' is missing"},
        BadFile{"StoredFileOutsideVault", R"("f.pdf")", R"("../f.pdf")", "must be a plain file name"},
        BadFile{"StoredFileInAFolder", R"("f.pdf")", R"("manuals/f.pdf")", "must be a plain file name"},
        BadFile{"StoredFileAbsolute", R"("f.pdf")", R"("/tmp/f.pdf")", "must be a plain file name"},
        BadFile{"StoredFileBackslash", R"("f.pdf")", R"("manuals\\f.pdf")", "must be a plain file name"},
        BadFile{"InstanceAttributeNotText", R"("reference": "b"})", R"("reference": "b", "attributes": {"V_owner": 7}})",
                "references[0].instances[0]: attribute 'V_owner' must be a string"},
        BadFile{"ReferenceAttributeNotText", R"("type": "Part", "mesh")", R"("type": "Part", "attributes": {"x": []}, "mesh")",
                "references[1]: attribute 'x' must be a string"},
        BadFile{"MeshWithoutTriangles", R"({"shape": "sphere", "radius": 1, "segments": 8, "rings": 4})",
                R"({"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "triangles": []})", "at least one triangle"},
        BadFile{"DocumentTypeForReference", R"("id": "b", "type": "Part")", R"("id": "b", "type": "Document")",
                "is a document type"},
        BadFile{"BaseTypeUnknown", R"("base": "NRXReference")", R"("base": "Thing")", "base type 'Thing'"},
        BadFile{"VaultAbsolute", R"("types")", R"("vault": "/tmp", "types")", "vault '/tmp' of the product file leaves"},
        BadFile{"VaultClimbsOut", R"("types")", R"("vault": "vault/../../x", "types")", "leaves the product file's folder"},
        BadFile{"StoredFileLinksOut", R"("f.pdf")", R"("link.pdf")", "stored file 'link.pdf' of document 'd' of the product file leads through a link to"},
        BadFile{"VaultLinksOut", R"("types")", R"("vault": "linked-vault", "types")", "outside the product file's folder"},
        // Deep or wide structures are refused before anything is built for their occurrences.
        BadFile{"ChainTooDeep", kReferenceB, Chain(300), "has more than 256 levels of instances below it"},
        BadFile{"ChainOfFiftyThousand", kReferenceB, Chain(50'000), "has more than 256 levels"},
        BadFile{"CycleOfFiftyThousand", kReferenceB, Chain(50'000, 1, 2, "a"),
                "reference cycle: a -> b -> c1 -> c2 -> c3 -> c4 -> c5 -> c6 -> c7 -> c8 -> c9 -> c10 -> c11 -> c12 -> "
                "c13 -> c14 -> c15 -> c16 -> c17 -> c18 -> ... (50002 references) -> a"},
        BadFile{"LatticeOfTwoToTheThirtyOccurrences", kReferenceB, Chain(30, 2), "too many occurrences (more than 2000000)"},
        BadFile{"OccurrenceIdentifiersTooLong", kReferenceB, Chain(19, 2, 40), "occurrence identifiers of the product tree are too long"},
        BadFile{"RotationOfTwoAngles", R"("reference": "b"})", R"("reference": "b", "rotation": [90, 0]})",
                "field 'rotation' must hold three numbers"}),
    [](const testing::TestParamInfo<BadFile>& caseInfo) { return std::string(caseInfo.param.name); });

// The counterpart of the cases where links lead out: here the path takes a detour but ends inside
// the product folder, so the file must open.
TEST(ProductFile, LinksAndFoldersInsideTheProductFolderAreFollowed) {
  TempDir dir;
  dir.write("files/vault/f.pdf", "%PDF-1.4\n");
  // A relative link target is resolved from the folder that holds the link, so this one climbs out
  // of files and comes back to files/vault/f.pdf.
  std::filesystem::create_symlink("../files/vault/f.pdf", dir.path() / "files" / "alias.pdf");
  std::string message;
  // The inner replacement sets a vault with a redundant dot segment, the outer one makes the
  // document use the link as its stored file.
  ASSERT_EQ(KORPLMSession::OpenText(Replace(Replace(Valid, R"("types")", R"("vault": "files/./", "types")"), R"("f.pdf")",
                                            R"("alias.pdf")"),
                                    dir.str(), message),
            S_OK)
      << message;
  KORPLMSession::Close();
}

TEST(ProductFile, ARefusedPathNamesTheProductFile) {
  TempDir dir;
  const std::string file = dir.write("p.json", R"({"vault": "/etc"})");
  std::string message;
  EXPECT_LT(KORPLMSession::OpenFile(file, message), 0);
  // Opened from a file, the message carries the path of that file. Text opened directly has no
  // path, and the cases above expect the same sentence without one.
  EXPECT_NE(message.find("vault '/etc' of the product file '" + file + "' leaves"), std::string::npos) << message;
}

TEST(ProductFile, UnreadableFileIsNamed) {
  std::string message;
  // The path does not exist, so there is no content to complain about and the name is the one
  // useful thing the message can give.
  EXPECT_LT(KORPLMSession::OpenFile("no-such-product.json", message), 0);
  EXPECT_NE(message.find("no-such-product.json"), std::string::npos);
}

TEST(ProductFile, ProviderSettingsComeFromTheFile) {
  TempDir dir;
  std::string message;
  // Types, references and documents may all be left out. A null name and an empty list of access
  // rights are accepted as values.
  ASSERT_EQ(KORPLMSession::OpenText(R"({"provider": {"name": null, "publishSupported": false, "accessRights": []}})",
                                    dir.str(), message),
            S_OK)
      << message;
  KORPLMSession::Close();
  // A string in place of a boolean is an error and is not converted, and the message has to name
  // the field.
  EXPECT_LT(KORPLMSession::OpenText(R"({"provider": {"publishSupported": "yes"}})", dir.str(), message), 0);
  EXPECT_NE(message.find("publishSupported"), std::string::npos);
}

}  // namespace
