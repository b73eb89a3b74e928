// The single web-service calls as a person scripts them: results on standard output, the journal
// on standard error, exit status 0 only when the call reached its result.
#include <gmock/gmock.h>

#include "tests/korhost/KorhostFixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

TEST_F(KorhostTest, LoginPrintsTheJournalWithSecretsMasked) {
  const KorhostRun run = Run({"login"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "logged in to " + server().communityUrl() + "\n");
  EXPECT_THAT(run.err, HasSubstr("request GET " + server().casUrl() + "cas/login?service="));
  EXPECT_THAT(run.err, HasSubstr("api/passport/login?ticket=***"));
  EXPECT_THAT(run.err, HasSubstr("request GET " + server().communityUrl() + "api/index/tk: 200"));
  EXPECT_THAT(run.err, HasSubstr("korhost: logged in\n"));

  const KorhostRun quiet = Run({"--quiet", "login"});
  EXPECT_EQ(quiet.exitStatus, 0);
  EXPECT_EQ(quiet.err, "");
}

TEST_F(KorhostTest, TypesListsEveryTypeOrTheNamedExtensions) {
  const KorhostRun all = Run({"-q", "types"});
  ASSERT_EQ(all.exitStatus, 0) << all.err;
  // The devserver's defaults, in its order, limits in MB.
  EXPECT_EQ(all.out,
            "picture    up to 20 MB (jpg, jpeg, png, gif, bmp, tif, tiff)\n"
            "video      up to 1024 MB (mp4, avi, mov, wmv, mkv)\n"
            "sound      up to 50 MB (mp3, wav, ogg)\n"
            "3d_model   up to 2048 MB (kvmd, stl, obj, step, stp, igs, iges)\n"
            "document   up to 100 MB (pdf, doc, docx, xls, xlsx, ppt, pptx, txt, odt)\n"
            "drawing    no size limit (dwg, dxf, svg)\n");

  const KorhostRun named = Run({"-q", "types", "kvmd", ".PDF"});
  EXPECT_EQ(named.exitStatus, 0) << named.err;
  EXPECT_EQ(named.out, "kvmd   3d_model, up to 2048 MB\npdf    document, up to 100 MB\n");

  const KorhostRun unknown = Run({"-q", "types", "kvmd", "xyz"});
  EXPECT_EQ(unknown.exitStatus, 1);
  EXPECT_THAT(unknown.out, HasSubstr("xyz    not accepted by this server\n"));
}

// Text from a server is data: its control characters reach the terminal as visible escapes, and
// what is not a media id is not printed as one (no forged "media id:" line, no window title).
TEST_F(KorhostTest, ServerTextCannotDriveTheTerminal) {
  const auto hasNoControls = [](const std::string& text) {
    for (char c : text)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return false;
    return true;
  };
  devserver::Fault refused;
  refused.errorCode = "E42";
  refused.errorMsg = "read-only\x1b[2J\x1b]0;owned\x07";
  server().setFault("/api/media/addmedia/include_documents/true", refused);
  const KorhostRun refusal = Run({"upload", dir().write("part.kvmd", "solid"), "--community", "1001"});
  EXPECT_EQ(refusal.exitStatus, 1);
  EXPECT_TRUE(hasNoControls(refusal.err)) << refusal.err;
  EXPECT_THAT(refusal.err, HasSubstr("refused the upload: \"read-only\\x1b[2J\\x1b]0;owned\\x07\""));

  server().clearFaults();
  devserver::Fault upload;
  upload.answerBody =
      R"({"result":{"mediaUploaded":{"id_media":"7\u001b]0;owned\u0007\r\nmedia id: 666\u009b","media_type":"3d_model"}}})";
  server().setFault("/api/media/addmedia/include_documents/true", upload);
  const KorhostRun uploaded = Run({"upload", dir().str() + "/part.kvmd", "--community", "1001"});
  EXPECT_EQ(uploaded.exitStatus, 1);
  EXPECT_EQ(uploaded.out, "");
  EXPECT_TRUE(hasNoControls(uploaded.err)) << uploaded.err;
  EXPECT_THAT(uploaded.err, Not(HasSubstr("\xc2\x9b")));
  EXPECT_THAT(uploaded.err, HasSubstr("korhost: error: the server answered \"7\\x1b]0;owned\\x07\\x0d\\x0amedia id: "
                                      "666\\u009b\" where a media id belongs, which is not one"));
}

TEST_F(KorhostTest, UploadCreatesTheItemAndEditChangesIt) {
  const std::string bytes(3u << 20, 'k');
  const std::string file = dir().write("bracket.kvmd", bytes);
  const KorhostRun upload =
      Run({"upload", file, "--community", "1001", "--title", "Bracket", "--description", "first cut"});
  ASSERT_EQ(upload.exitStatus, 0) << upload.err;

  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  const auto& item = media.front();
  EXPECT_EQ(item.communityId, "1001");
  EXPECT_EQ(item.title, "Bracket");
  EXPECT_EQ(item.description, "first cut");
  EXPECT_EQ(item.size, bytes.size());
  EXPECT_EQ(item.fields.at("is_illustration"), "false");
  const std::string address = server().communityUrl() + "media/" + item.id;
  EXPECT_EQ(upload.out, "media id: " + item.id + "\nmedia address: " + address + "\n");
  // Not a terminal: plain progress lines with bytes, percent and rate, ending at the whole file.
  EXPECT_THAT(upload.err, HasSubstr("korhost: uploading " + file + " (3 MB, 3d_model) to community 1001\n"));
  EXPECT_THAT(upload.err, HasSubstr("korhost: upload 3 MB of 3 MB, 100%, "));
  EXPECT_THAT(upload.err, Not(HasSubstr("\r")));
  EXPECT_THAT(upload.err, HasSubstr("korhost: media " + item.id + " created as 3d_model, at " + address + "\n"));

  const KorhostRun edit = Run({"-q", "edit", item.id, "--community", "1001", "--type", "3d_model", "--title",
                               "Bracket, second cut", "--description", "thinner"});
  ASSERT_EQ(edit.exitStatus, 0) << edit.err;
  EXPECT_EQ(edit.out, "media " + item.id + " edited and published: " + address + "\n");
  const auto edited = server().media().front();
  EXPECT_EQ(edited.title, "Bracket, second cut");
  EXPECT_EQ(edited.description, "thinner");
  EXPECT_TRUE(edited.published);
}

TEST_F(KorhostTest, OnATerminalTheUploadIsABarRedrawnInPlace) {
  const std::string file = dir().write("bracket.kvmd", std::string(8u << 20, 'k'));
  const KorhostRun upload = Run({"upload", file, "--community", "1001"}, {}, {}, /*terminal=*/true);
  ASSERT_EQ(upload.exitStatus, 0) << upload.err;
  // Redrawn with a carriage return and a line erase, ending full with the whole size and a rate.
  EXPECT_THAT(upload.err, HasSubstr("\rkorhost: upload [##############################] 8 MB of 8 MB, 100%, "));
  EXPECT_THAT(upload.err, testing::ContainsRegex("100%, [0-9.]+ (MB|kB)/s"));
  EXPECT_THAT(upload.err, HasSubstr("\x1b[K"));
  EXPECT_THAT(upload.err, Not(HasSubstr("korhost: upload 8 MB of 8 MB")));
}

TEST_F(KorhostTest, HelpDocumentsEveryCommandOptionAndVariable) {
  const KorhostRun help = RunKorhost({"--help"}, {});
  ASSERT_EQ(help.exitStatus, 0);
  for (const char* word : {"share", "publish", "login", "types", "upload", "edit", "--server", "--cas", "--quiet",
                           "TQOLOER_URL", "KOR_MODULE_PATH", "KOR_CHROMIUM", "KORTemp",
                           "TQOLOER_CAS_URL", "KOR_LOGON_USER", "KOR_LOGON_PASSWORD", "KOR_LOGON_PROMPT",
                           "KOR_HTTP_TIMEOUT", "Exit status"})
    EXPECT_THAT(help.out, HasSubstr(word));
  const KorhostRun uploadHelp = RunKorhost({"upload", "--help"}, {});
  for (const char* word : {"--community", "--title", "--description", "--content-type", "Ctrl-C"})
    EXPECT_THAT(uploadHelp.out, HasSubstr(word));
  const KorhostRun shareHelp = RunKorhost({"share", "--help"}, {});
  for (const char* word : {"PRODUCT_FILE", "--select", "--server", "--community", "--content-type", "--show",
                           "--screenshot", "--timeout"})
    EXPECT_THAT(shareHelp.out, HasSubstr(word));
}

}  // namespace
