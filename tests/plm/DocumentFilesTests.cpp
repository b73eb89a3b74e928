/*
 * Checks how the files of a document are listed and copied out, and how an extension is cut from a
 * name. The path under test goes from a document id to its identificator, from there to the stored
 * names, and from each name to a copy in a target folder, which is compared with the vault byte
 * for byte. A session must stay open meanwhile, and each identificator obtained is released by the
 * test that asked for it.
 */
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORDlgServices.h>
#include <LUMPublishCommon/platform/KORIAdpPLMIdentificator.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/PLMDocImplServices.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/plm/KORPLMSession.h"
#include "tests/support/SampleProduct.h"
#include "tests/support/TempDir.h"

namespace {

// The id must name an object in the open session, since the component is used without a check. The
// result stays null if the component gives none; otherwise the caller has to release it.
KORIAdpPLMIdentificator* IdentificatorOf(const char* id) {
  KORIAdpPLMIdentificator* identificator = nullptr;
  KORIPLMComponent_var(KORPLMSession::Find(id))->GetIdentificator(identificator);
  return identificator;
}

// Binary mode keeps line ends as stored. A file that cannot be opened reads as empty text.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DocumentFiles, ListAndDownloadTheSampleDocuments) {
  KORPLMSessionScope session(SampleProductPath());
  TempDir target;
  struct Case {
    const char* id;
    std::vector<std::string> files;
  } cases[] = {{"doc-manual", {"owners-manual.pdf"}},
               {"doc-frame-drawings", {"frame-drawing-front.pdf", "frame-drawing-side.pdf"}},
               {"doc-maintenance", {"maintenance-plan.txt"}}};
  for (const Case& c : cases) {
    KORIAdpPLMIdentificator* identificator = IdentificatorOf(c.id);
    ASSERT_NE(identificator, nullptr) << c.id;
    KORListValKORUnicodeString names;
    EXPECT_EQ(PLMDocImplServices::ListFileNames(identificator, names), S_OK);
    // Stops the test on a different count, because the loop below uses names.Size() to index
    // c.files.
    ASSERT_EQ(names.Size(), static_cast<int>(c.files.size()));
    // The platform list counts from 1 and the vector from 0, hence the i - 1.
    for (int i = 1; i <= names.Size(); ++i) {
      EXPECT_EQ(names[i].Utf8(), c.files[static_cast<std::size_t>(i - 1)]);
      EXPECT_EQ(PLMDocImplServices::DownloadFile(identificator, names[i], KORUnicodeString(std::string_view(target.str()))), S_OK);
      EXPECT_EQ(Read(target.path() / names[i].Utf8()),
                Read(std::filesystem::path(SampleProductPath()).parent_path() / "bicycle-vault" / names[i].Utf8()));
    }
    identificator->Release();
  }
  // The eight characters of the header prove that real content arrived, not two equally empty
  // reads.
  EXPECT_EQ(Read(target.path() / "owners-manual.pdf").substr(0, 8), "%PDF-1.4");
  // Products have no identificator; a name the document does not store is not copied.
  KORIAdpPLMIdentificator* none = nullptr;
  EXPECT_EQ(KORIPLMComponent_var(KORPLMSession::Find("prt-wheel"))->GetIdentificator(none), S_FALSE);
  EXPECT_EQ(none, nullptr);
  KORIAdpPLMIdentificator* manual = IdentificatorOf("doc-manual");
  EXPECT_EQ(PLMDocImplServices::DownloadFile(manual, KORUnicodeString("other.pdf"), KORUnicodeString(std::string_view(target.str()))), E_FAIL);
  manual->Release();
}

// A stored file replaced by a link out of the product file's folder after the file was loaded is
// not copied: the share would otherwise send whatever the link names.
TEST(DocumentFiles, AStoredFileThatBecameALinkOutIsNotCopied) {
  TempDir product, elsewhere, target;
  const std::string stored = product.write("vault/f.pdf", "%PDF-1.4\n");
  const std::string secret = elsewhere.write("secret.txt", "not for sharing");
  const std::string file = product.write("p.json", R"({"documents": [{"id": "d", "type": "Document", "files": ["f.pdf"]}]})");
  KORPLMSessionScope session(file);
  ASSERT_EQ(session.Result(), S_OK) << session.Message();
  // The session has already loaded the regular file, so the swap happens between load and
  // download. The old file must go first, as create_symlink throws when the path exists.
  std::filesystem::remove(stored);
  std::filesystem::create_symlink(secret, stored);
  KORIAdpPLMIdentificator* document = IdentificatorOf("d");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(PLMDocImplServices::DownloadFile(document, KORUnicodeString("f.pdf"), KORUnicodeString(std::string_view(target.str()))),
            E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(target.path() / "f.pdf"));
  document->Release();
}

// The extension is what follows the last dot of the last path part, in its own case:
// "archive.tar.gz" gives "gz". A dot in a folder name, a leading dot or a closing dot gives none.
TEST(DocumentFiles, FileExtensionName) {
  struct Case {
    const char* name;
    const char* extension;
  } cases[] = {{"manual.pdf", "pdf"},          {"archive.tar.gz", "gz"}, {"REPORT.PDF", "PDF"},
               {"noextension", ""},            {".hidden", ""},          {"dir.v2/readme", ""},
               {"/tmp/Product.kvmd", "kvmd"},  {"trailing.", ""},        {"", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(KORDlgServices::GetFileExtensionName(KORUnicodeString(c.name)).Utf8(), c.extension) << c.name;
}

}  // namespace
