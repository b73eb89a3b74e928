/*
 * Checks what KORFindLoginForm extracts from HTML strings: the logon form with its fields in
 * submission order, and the message text the page shows beside it. Describe reduces fields to
 * comparable strings for the field tests, while the message test reads the result's message
 * directly. A page without a usable form gives an empty result, so the result is asserted before
 * it is dereferenced.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/web/KORHtmlLoginForm.h"

namespace {

using Role = KORHtmlFormField::Role;

std::vector<std::string> Describe(const KORHtmlLoginForm& form) {
  std::vector<std::string> out;
  for (const auto& f : form.fields)
    out.push_back(f.role == Role::User ? f.name + "=<user>" : f.role == Role::Password ? f.name + "=<password>" : f.name + "=" + f.value);
  return out;
}

TEST(LoginForm, TakesTheFormWithAPasswordAndEverythingItSubmits) {
  const auto form = KORFindLoginForm(R"(<!DOCTYPE html><html><head><base href="/cas/"></head><body>
    <form action="/search" method="get"><input type="text" name="q"><input type="submit" value="Go"></form>
    <div><form id="fm1" action="login?service=a&amp;b" method="POST">
      <input type="hidden" name="lt" value="LT-1-&quot;x&quot;">
      <input type="hidden" name="csrf_token" value="c&amp;d">
      <input name="user" autocomplete="off">
      <input type="email" name="second" value="kept">
      <input type="password" name="pw">
      <input type="checkbox" name="warn" checked><input type="checkbox" name="off" value="1">
      <input type="radio" name="r" value="a"><input type="radio" name="r" value="b" checked>
      <select name="lang"><option value="de">Deutsch</option><option selected>en</option></select>
      <textarea name="note">two words</textarea>
      <input type="text" name="dis" disabled value="no">
      <input type="file" name="f"><input type="reset" name="x"><button type="button" name="b">B</button>
      <input type="submit" name="submit" value="LOGIN"><input type="submit" name="other" value="No">
    </form></div></body></html>)");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->action, std::optional<std::string>("login?service=a&b"));
  EXPECT_EQ(form->method, "post");
  EXPECT_EQ(form->baseHref, std::optional<std::string>("/cas/"));
  // The user input has no type attribute and counts as text; it precedes the email input, which
  // stays a plain field and keeps its value. r=b comes from the checked radio button alone, and
  // submit=LOGIN from the first of two submit buttons.
  const std::vector<std::string> expected = {"lt=LT-1-\"x\"", "csrf_token=c&d", "user=<user>", "second=kept",
                                             "pw=<password>", "warn=on", "r=b", "lang=en", "note=two words",
                                             "submit=LOGIN"};
  EXPECT_EQ(Describe(*form), expected);
}

TEST(LoginForm, PagesWithoutAUsableLogonFormGiveNothing) {
  for (const char* page : {"", "<html><body><p>Logged in</p></body></html>",
                           "<form><input type=text name=u></form>",
                           "<form><input type=password name=p></form>",
                           "<form><input type=password name=p><input type=hidden name=u></form>",
                           "<form><input type=text name=u><input type=password></form>",
                           "not html at all \x01\xff"})
    EXPECT_FALSE(KORFindLoginForm(page)) << page;
}

TEST(LoginForm, DeepPagesAreReadAndMonstrousOnesRefused) {
  const std::string form = "<form action=x><input name=u><input type=password name=p></form>";
  std::string deep;
  // The divs stay open, so the form sits 2000 levels deep and must still be found; at 100000
  // levels the same form must be refused.
  for (int i = 0; i < 2000; ++i) deep += "<div>";
  const auto found = KORFindLoginForm(deep + form);
  ASSERT_TRUE(found);
  EXPECT_EQ(Describe(*found), (std::vector<std::string>{"u=<user>", "p=<password>"}));

  std::string monstrous;
  for (int i = 0; i < 100000; ++i) monstrous += "<div>";
  EXPECT_FALSE(KORFindLoginForm(monstrous + form));
  EXPECT_FALSE(KORFindLoginForm(std::string(3u << 20, ' ') + form));
}

TEST(LoginForm, ReadsTheServersErrorMessageCleanedForATerminal) {
  const std::string form = "<form method=post><input name=u><input type=password name=p></form>";
  // The hint paragraph gives an empty message although its form is found, so a missing message is
  // no failure. Runs of blanks, tabs and newlines shrink to one space. The last div stays open, so
  // the form lands inside it and adds no text.
  const struct {
    const char* page;
    std::string message;
  } cases[] = {
      {"<div id=\"msg\" class=\"errors\">Invalid credentials.</div>", "Invalid credentials."},
      {"<div class=\"banner banner-danger\"><p>Authentication  attempt\n\thas failed.</p></div>",
       "Authentication attempt has failed."},
      {"<p class=\"hint\">Enter your user name.</p>", ""},
      {"<div id=\"msg\">\xc3\xa9" "", "\xc3\xa9"},
  };
  for (const auto& c : cases) {
    const auto found = KORFindLoginForm(std::string(c.page) + form);
    ASSERT_TRUE(found) << c.page;
    EXPECT_EQ(found->message, c.message) << c.page;
  }
  // Terminal controls (the parser already replaces most of them) never come through.
  const auto hostile = KORFindLoginForm("<span class=\"Error\">Wrong\x1b[2J\x1b]0;owned\x07 \r\x7f password\xc2\x9b"
                                        "31m</span>" + form);
  ASSERT_TRUE(hostile);
  // The explicit length covers the six listed bytes. 0x9b is searched for as a single byte because
  // the page carries it as the UTF-8 pair c2 9b.
  EXPECT_EQ(hostile->message.find_first_of(std::string("\x1b\x07\r\n\x7f\x9b", 6)), std::string::npos) << hostile->message;
  EXPECT_EQ(hostile->message.substr(0, 5), "Wrong");
  // 299 letters and two two-byte characters make 303 bytes. A cut at 300 would keep half of the
  // first two-byte character, so the result must step back to 299.
  const auto longOne = KORFindLoginForm("<div id=msg>" + std::string(299, 'x') + "\xc3\xa9\xc3\xa9</div>" + form);
  ASSERT_TRUE(longOne);
  EXPECT_EQ(longOne->message, std::string(299, 'x')) << "cut at a character boundary, at most 300 bytes";
}

}  // namespace
