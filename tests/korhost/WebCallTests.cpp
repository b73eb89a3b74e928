// The single web-service calls as a person scripts them: results on standard output, the journal
// on standard error, exit status 0 only when the call reached its result.
#include <signal.h>

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "tests/korhost/KorhostFixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

TEST_F(KorhostTest, LoginPrintsTheJournalWithSecretsMasked) {
  const KorhostRun run = Run({"login", "-v"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "logged in to " + server().communityUrl() + "\n");
  EXPECT_THAT(run.err, HasSubstr("request GET " + server().casUrl() + "cas/login?service="));
  EXPECT_THAT(run.err, HasSubstr("api/passport/login?ticket=***"));
  EXPECT_THAT(run.err, HasSubstr("request GET " + server().communityUrl() + "api/index/tk: 200"));
  EXPECT_THAT(run.err, HasSubstr("korhost: signed in to " + server().communityUrl() + "\n"));

  // By default the steps a person follows, without the requests; -q nothing at all.
  const KorhostRun normal = Run({"login"});
  EXPECT_EQ(normal.exitStatus, 0);
  EXPECT_EQ(normal.err, "korhost: signed in to " + server().communityUrl() + "\nkorhost: the sign-in is kept in " +
                            (dir().path() / "state/korhost/sign-in.json").string() + " (only you can read it) until korhost logout\n");
  const KorhostRun quiet = Run({"--quiet", "login"});
  EXPECT_EQ(quiet.exitStatus, 0);
  EXPECT_EQ(quiet.err, "");
}

TEST_F(KorhostTest, TypesListsEveryTypeOrTheNamedExtensions) {
  const KorhostRun all = Run({"-q", "types"});
  ASSERT_EQ(all.exitStatus, 0) << all.err;
  // The devserver's defaults (set in bytes of 2^20), in its order, limits as the share's "File too
  // large" notice tells them: whole megabytes of 10^6 bytes, the fraction dropped (104,857,600
  // bytes are "at most 104 MB" there, so not "105 MB" here).
  EXPECT_EQ(all.out,
            "picture    up to 20 MB (jpg, jpeg, png, gif, bmp, tif, tiff)\n"
            "video      up to 1073 MB (mp4, avi, mov, wmv, mkv)\n"
            "sound      up to 52 MB (mp3, wav, ogg)\n"
            "3d_model   up to 2147 MB (kvmd, stl, obj, step, stp, igs, iges)\n"
            "document   up to 104 MB (pdf, doc, docx, xls, xlsx, ppt, pptx, txt, odt)\n"
            "drawing    no size limit (dwg, dxf, svg)\n");

  const KorhostRun named = Run({"-q", "types", "kvmd", ".PDF"});
  EXPECT_EQ(named.exitStatus, 0) << named.err;
  EXPECT_EQ(named.out, "kvmd   3d_model, up to 2147 MB\npdf    document, up to 104 MB\n");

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
  const std::string bytes(3000000, 'k');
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
  EXPECT_THAT(upload.err, HasSubstr("korhost: uploading " + file + " (3 MB, 3d_model) to community 1001 of " +
                                    server().communityUrl() + "\n"));
  EXPECT_THAT(upload.err, HasSubstr("korhost: upload 3 MB of 3 MB, 100%, "));
  EXPECT_THAT(upload.err, Not(HasSubstr("\r")));

  const KorhostRun edit = Run({"-q", "edit", item.id, "--community", "1001", "--type", "3d_model", "--title",
                               "Bracket, second cut", "--description", "thinner"});
  ASSERT_EQ(edit.exitStatus, 0) << edit.err;
  EXPECT_EQ(edit.out, "media " + item.id + " edited and published: " + address + "\n");
  const auto edited = server().media().front();
  EXPECT_EQ(edited.title, "Bracket, second cut");
  EXPECT_EQ(edited.description, "thinner");
  EXPECT_TRUE(edited.published);
}

TEST_F(KorhostTest, OnATerminalTheUploadIsABarDrawnInPlaceThatEndsOnce) {
  const std::string file = dir().write("bracket.kvmd", std::string(24000000, 'k'));
  const KorhostRun upload = Run({"upload", file, "--community", "1001"}, {}, {}, /*terminal=*/true);
  ASSERT_EQ(upload.exitStatus, 0) << upload.err;
  // Redrawn with a carriage return and a line erase, ending full with the whole size, the rate
  // and the time it took, drawn once however often the client reports the whole.
  const std::string full = "\rkorhost: upload [##############################] 24 MB of 24 MB, 100%, ";
  const size_t at = upload.err.find(full);
  ASSERT_NE(at, std::string::npos) << upload.err;
  EXPECT_EQ(upload.err.find(full, at + 1), std::string::npos) << "100% drawn twice:\n" << upload.err;
  EXPECT_THAT(upload.err.substr(at), testing::ContainsRegex("^\r[^\n]*100%, [0-9.]+ (MB|kB|GB)/s, in [0-9.]+ s\x1b\\[K\r?\n"));
  EXPECT_THAT(upload.err, Not(HasSubstr("korhost: upload 24 MB of 24 MB")));
}

// The server takes none of the body: the bar stays open, telling the time left at the rate the
// socket took its first bytes, until Ctrl-C.
TEST_F(KorhostTest, TheBarTellsTheTimeLeftAndALineDuringItStartsOnItsOwn) {
  devserver::Fault stall;
  stall.neverAnswer = true;
  server().setFault("/api/media/addmedia/include_documents/true", stall);
  const std::string file = dir().write("big.kvmd", std::string(64000000, 'b'));
  bool interrupted = false;
  const KorhostRun run = Run(
      {"upload", file, "--community", "1001"}, {{"KOR_HTTP_LOW_SPEED_TIME", "10"}},
      [&](const std::string& err, int pid) {
        if (!interrupted && err.find(" left\x1b[K") != std::string::npos) {
          interrupted = true;
          kill(pid, SIGINT);
        }
      },
      /*terminal=*/true);
  ASSERT_TRUE(interrupted) << run.err;
  EXPECT_EQ(run.exitStatus, 130);
  // The bar's line is ended before the sentence, which begins a line of its own.
  EXPECT_THAT(run.err, testing::ContainsRegex("\x1b\\[K(\\^C)?\r?\nkorhost: error: the upload was cancelled"));
}

// --open gives the media page to the person's browser through xdg-open, when there is a display.
TEST_F(KorhostTest, OpenHandsTheMediaPageToTheBrowserWhenThereIsADisplay) {
  // A stand-in xdg-open that writes down its arguments and whether korhost's password reached it.
  const std::string record = dir().str() + "/opened";
  const std::string program = dir().write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" "
                                                          "\"${KOR_LOGON_PASSWORD:-no password}\" > " + record + "\nexit $XDG_EXIT\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  const KorhostEnv display = {{"PATH", dir().str() + "/bin:" + (path ? path : "/usr/bin:/bin")},
                              {"DISPLAY", ":99"}, {"WAYLAND_DISPLAY", std::nullopt}, {"XDG_EXIT", "0"}};
  const std::string file = dir().write("bracket.kvmd", "solid");
  const auto read = [&] {
    std::ifstream in(record);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };

  const KorhostRun opened = Run({"upload", file, "--community", "1001", "--open"}, display);
  ASSERT_EQ(opened.exitStatus, 0) << opened.err;
  const std::string address = server().communityUrl() + "media/" + server().media().back().id;
  EXPECT_EQ(read(), "1\n" + address + "\nno password\n");
  EXPECT_THAT(opened.err, HasSubstr("korhost: opened " + address + " in your browser\n"));

  KorhostEnv failing = display;
  failing["XDG_EXIT"] = "4";
  const KorhostRun refused = Run({"upload", file, "--community", "1001", "--open"}, failing);
  EXPECT_EQ(refused.exitStatus, 0) << "the upload itself worked";
  EXPECT_THAT(refused.err, HasSubstr("xdg-open could not open " + server().communityUrl() + "media/"));

  std::filesystem::remove(record);
  KorhostEnv headless = display;
  headless["DISPLAY"] = std::nullopt;
  // Said even with -q: what was asked for did not happen.
  const KorhostRun noDisplay = Run({"-q", "upload", file, "--community", "1001", "--open"}, headless);
  EXPECT_EQ(noDisplay.exitStatus, 0);
  EXPECT_THAT(noDisplay.err, HasSubstr("in a browser: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"));
  EXPECT_FALSE(std::filesystem::exists(record));
}

}  // namespace
