// Message catalogs: the texts of the share flow, parameters, defaults, the file format.
#include <LUMPublishCommon/platform/KORMsgCatalog.h>

#include <string>

#include "tests/frame/FrameFixture.h"
#include "tests/support/TempDir.h"

namespace {

// An empty list is passed as a null pointer with count 0. "_default_" marks a lookup that found
// nothing, so it must not be the text of a real message.
std::string Build(const char* key, std::initializer_list<const char*> values = {}, const char* catalog = "KORLUMPublishOnLUMCmd") {
  std::vector<KORUnicodeString> parameters(values.begin(), values.end());
  return KORMsgCatalog::BuildMessage(catalog, key, parameters.empty() ? nullptr : parameters.data(),
                                     static_cast<int>(parameters.size()), KORUnicodeString("_default_"))
      .Utf8();
}

}  // namespace

using CatalogTest = FrameTest;

TEST_F(CatalogTest, EveryKeyOfTheShareFlowHasAnEnglishText) {
  // A key added to the share flow has to be added here as well, or its missing text goes
  // unnoticed.
  for (const char* key :
       {"ErrorSelectionTitle", "ErrorSelectionMessage", "ErrorLoginTitle", "ErrorLoginMessage", "ErrorMediaSizeTitle",
        "ErrorMediaSizeMessage", "ErrorMediaCreationTitle", "ErrorMediaCreationMessage", "PublicationFailedModelTitle",
        "PublicationFailedModelMessage", "PublicationSucceededMessage", "PublicationFailedMessage",
        "ErrorDocumentCopyTitle", "ErrorDocumentCopyMessage"}) {
    const std::string text = Build(key);
    EXPECT_NE(text, "_default_") << key;
    EXPECT_FALSE(text.empty()) << key;
  }
}

TEST_F(CatalogTest, ParametersGoInInOrderAndOnlyOnce) {
  // Values are matched by position: "Video" fills the first placeholder, "10" the second and
  // "12.3457" the third.
  EXPECT_EQ(Build("ErrorMediaSizeMessage", {"Video", "10", "12.3457"}),
            "The community accepts Video files of at most 10 MB, and this file has 12.3457 MB. Choose a smaller file "
            "or, for a model, a stronger simplification, then share again.");
  // A parameter that looks like a placeholder stays as it is.
  const std::string once = Build("ErrorMediaSizeMessage", {"/P2", "1", "/P3"});
  // Replacing one placeholder after another over the whole text would turn the inserted "/P2" into
  // "1"; the expected text shows inserted values are not scanned again.
  EXPECT_NE(once.find("accepts /P2 files of at most 1 MB, and this file has /P3 MB"), std::string::npos) << once;
  // Missing parameters leave their placeholder.
  EXPECT_NE(Build("ErrorMediaSizeMessage", {"Image"}).find("at most /P2 MB"), std::string::npos);
}

TEST_F(CatalogTest, AMissingKeyOrCatalogGivesTheDefaultText) {
  EXPECT_EQ(Build("NoSuchKey"), "_default_");
  EXPECT_EQ(Build("ErrorLoginTitle", {}, "NoSuchCatalog"), "_default_");
  // A name with a path in it finds no catalog, even though it ends in the name of an existing one.
  EXPECT_EQ(Build("ErrorLoginTitle", {}, "../msgcatalog/KORLUMPublishOnLUMCmd"), "_default_");
  // The default differs from the catalog's text, so this shows that a found key wins over it.
  EXPECT_EQ(KORMsgCatalog::BuildMessage("KORLUMPublishOnLUMCmd", "PublicationSucceededMessage", nullptr, 0,
                                        "_PublicationSucceededMessage_")
                .Utf8(),
            "Your content was shared with the community.");
}

TEST_F(CatalogTest, TheFileFormatReadsQuotedTextsAndSkipsWhatItCannotRead) {
  TempDir dir;
  // The file itself holds the escapes as two characters each: backslash and quote, backslash and
  // backslash, backslash and n.
  dir.write("Mine.msgcat",
            "// comment = \"no\";\n"
            "Plain = \"a text\";\n"
            "  Spaced   =   \"with \\\"quotes\\\", a \\\\ and\\na break\" ;\n"
            "NoQuote = text;\n"
            "Unclosed = \"open;\n"
            "Trailing = \"x\"; more\n"
            "Empty = \"\";\r\n"
            "Twice = \"first\";\nTwice = \"second\";\n");
  // The last argument makes the lookup read from the temporary directory, and "_d_" stands out
  // from each text in the file.
  const auto build = [&](const char* key) {
    return KORMsgCatalog::BuildMessage("Mine", key, nullptr, 0, "_d_", dir.str().c_str()).Utf8();
  };
  EXPECT_EQ(build("Plain"), "a text");
  EXPECT_EQ(build("Spaced"), "with \"quotes\", a \\ and\na break");
  EXPECT_EQ(build("NoQuote"), "_d_");
  // An unclosed quote costs only its own line: the Empty and Twice entries further down are still
  // read.
  EXPECT_EQ(build("Unclosed"), "_d_");
  // Anything but white space after the semicolon drops the entry, while the carriage return after
  // Empty does no harm.
  EXPECT_EQ(build("Trailing"), "_d_");
  // An empty text is a found text and does not fall back to the default.
  EXPECT_EQ(build("Empty"), "");
  // Of two entries with one key the later wins.
  EXPECT_EQ(build("Twice"), "second");
  // The comment line has the form of an entry, yet its start is not taken as a key.
  EXPECT_EQ(build("// comment"), "_d_");
}
