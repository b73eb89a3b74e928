// The client's trace: what it sends and what it got back, on the module's trace channel when
// KOR_TRACE names it, the session token masked and the server's text made inert.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/webclient/UploadFixture.h"

namespace {

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// One trace gathers a login, an upload, a refused edit and an edit with a hostile answer, and is
// then searched for what must and must not be there. A last upload runs with the channel off.
TEST_F(UploadTest, TraceShowsRequestsAndAnswersWithTheTokenMasked) {
  const std::string path = dir().write("bracket.kvmd", "solid");
  // client() was made in SetUp, before this is set, yet its upload is expected in the trace and
  // has to be silent after UnsetEnv. The switch must therefore work on a living client, not only
  // at construction.
  SetEnv("KOR_TRACE", "KORLUMQoloTrace");
  KORLUMQoLoServices fresh(KORUnicodeString(community().c_str()), nullptr);
  ASSERT_EQ(fresh.Login(0), S_OK);
  Outputs out;
  ASSERT_EQ(Upload(path, "Bracket", "", "media", out), S_OK) << Trace();
  EXPECT_EQ(client().EditMediaSync("9999", out.id, "3d_model", "t", "", 0, 0), E_FAIL);
  devserver::Fault hostile;
  // ESC and BEL stand raw in this answer; the trace must spell them out as \x1b and \x07, which a
  // terminal does not act on.
  hostile.answerBody = "{\"result\":{\"message\":\"\x1b]0;owned\x07\"}}";
  server().setFault(kEditMedia, hostile);
  EXPECT_EQ(client().EditMediaSync(kCommunity.c_str(), out.id, "3d_model", "t", "", 0, 0), S_OK);
  // Taking the text also restarts the capture, so the check at the end sees only what the last
  // upload wrote.
  const std::string trace = StderrSoFar();

  const std::string base = community();
  // Each entry is looked for by itself, so their order is not checked.
  for (const std::string& line : std::vector<std::string>{
           "[KORLUMQoloTrace]   Login(0) at " + base + ": a CAS session is open",
           "[KORLUMQoloTrace] > GET " + base + "api/passport/login",
           "[KORLUMQoloTrace] <   Qolo-Auth-Ok: 1",
           "[KORLUMQoloTrace] <   X-QOLO: ***",
           "[KORLUMQoloTrace] > POST " + base + "api/media/addmedia/include_documents/true",
           "[KORLUMQoloTrace] >   X_QOLO: ***",
           "[KORLUMQoloTrace] >   Content-Type: multipart/form-data; boundary=" + kBoundary,
           "file \"bracket.kvmd\", community_id=1001, category_id=0, published=0, id_media_panel=1, title=Bracket, "
           "description=, download_original_file=1, is_illustration=false",
           "\"id_media\":\"" + out.id.Utf8() + "\"",
           "[KORLUMQoloTrace] >   body: community_id=9999&published=1&id_media=" + out.id.Utf8() +
               "&media_type=3d_model&title=t&description=",
           "[KORLUMQoloTrace] < HTTP 200, 50 bytes: {\"errorcode\":\"404\",\"errormsg\":\"Unknown community\"}",
           "\"message\":\"\\x1b]0;owned\\x07\"",
       })
    EXPECT_TRUE(Holds(trace, line)) << "missing: " << line << "\nin:\n" << trace;
  EXPECT_FALSE(Holds(trace, "\x1b")) << "a control character from the server reached the trace";
  const std::string token = server().tokenOfUser(kUser);
  // An empty token would be found in any text, and the check below would fail for the wrong
  // reason.
  ASSERT_FALSE(token.empty());
  EXPECT_FALSE(Holds(trace, token)) << "the session token reached the trace";

  UnsetEnv("KOR_TRACE");
  server().clearFaults();
  ASSERT_EQ(Upload(path, "Bracket", "", "media", out), S_OK);
  EXPECT_FALSE(Holds(StderrSoFar(), "[KORLUMQoloTrace]")) << "the channel writes while it is off";
}
