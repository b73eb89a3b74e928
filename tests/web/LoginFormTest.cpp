/*
 * Feeds HTML text to KORFindLoginForm and checks which form it picks, what that form would submit,
 * and which pages yield no form. Describe flattens the fields of a result into strings, so that
 * one vector comparison covers names, values, roles and order together. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/web/KORHtmlLoginForm.h"

namespace {

using Role = KORHtmlFormField::Role;

// User and password fields print a marker in place of their value, so a value the page sets on
// either goes unnoticed by the comparisons below.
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
  // Document order counts. The search form has no password and is passed over, entities arrive
  // decoded, a checked box without a value gives "on", and an option without one gives its text.
  // Disabled, unchecked, file, reset and plain button controls drop out.
  const std::vector<std::string> expected = {"lt=LT-1-\"x\"", "csrf_token=c&d", "user=<user>", "second=kept",
                                             "pw=<password>", "warn=on", "r=b", "lang=en", "note=two words",
                                             "submit=LOGIN"};
  EXPECT_EQ(Describe(*form), expected);
}

TEST(LoginForm, PagesWithoutAUsableLogonFormGiveNothing) {
  // The near misses are a form with no password, one with no user field, one whose user field is
  // hidden, and one whose password has no name to submit it under.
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
  for (int i = 0; i < 2000; ++i) deep += "<div>";
  const auto found = KORFindLoginForm(deep + form);
  ASSERT_TRUE(found);
  EXPECT_EQ(Describe(*found), (std::vector<std::string>{"u=<user>", "p=<password>"}));

  std::string monstrous;
  for (int i = 0; i < 100000; ++i) monstrous += "<div>";
  EXPECT_FALSE(KORFindLoginForm(monstrous + form));
  // 3u << 20 is 3145728 spaces without nesting, so here length alone must cause the refusal.
  EXPECT_FALSE(KORFindLoginForm(std::string(3u << 20, ' ') + form));
}

}  // namespace
