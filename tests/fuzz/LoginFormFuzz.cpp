// The host's CAS login-form reader on any page: a form it finds has exactly one user field, a
// named password field and only named fields, the same page gives the same form, and the form
// written back as plain HTML reads back unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "devserver/HtmlEscape.h"
#include "host/web/KORHtmlLoginForm.h"

namespace {

// The reader's refusal limits: larger pages are never written back.
constexpr std::size_t maxPageBytes = 2u << 20;
constexpr std::size_t maxTags = 8000;

// The form as a page of its own: a base element when the page had one, every value as a hidden
// input, the user and password fields as the inputs they stand for.
std::string PageOf(const KORHtmlLoginForm& form) {
  std::string html = "<!DOCTYPE html><html><head>";
  if (form.baseHref) html += "<base href=\"" + devserver::htmlEscape(*form.baseHref) + "\">";
  html += "</head><body><form method=\"" + form.method + "\"";
  if (form.action) html += " action=\"" + devserver::htmlEscape(*form.action) + "\"";
  html += ">";
  for (const KORHtmlFormField& field : form.fields) {
    const char* type = field.role == KORHtmlFormField::Role::User       ? "text"
                       : field.role == KORHtmlFormField::Role::Password ? "password"
                                                                        : "hidden";
    html += std::string("<input type=\"") + type + "\" name=\"" + devserver::htmlEscape(field.name) + "\" value=\"" +
            devserver::htmlEscape(field.value) + "\">";
  }
  return html + "</form></body></html>";
}

bool SameForm(const KORHtmlLoginForm& a, const KORHtmlLoginForm& b) {
  return a.action == b.action && a.method == b.method && a.baseHref == b.baseHref &&
         std::equal(a.fields.begin(), a.fields.end(), b.fields.begin(), b.fields.end(),
                    [](const KORHtmlFormField& x, const KORHtmlFormField& y) {
                      return x.role == y.role && x.name == y.name && x.value == y.value;
                    });
}

void CheckShape(const KORHtmlLoginForm& form) {
  FuzzCheck(form.method == "get" || form.method == "post", "method is neither get nor post");
  const auto users = std::count_if(form.fields.begin(), form.fields.end(),
                                   [](const KORHtmlFormField& f) { return f.role == KORHtmlFormField::Role::User; });
  const auto passwords = std::count_if(form.fields.begin(), form.fields.end(), [](const KORHtmlFormField& f) {
    return f.role == KORHtmlFormField::Role::Password;
  });
  FuzzCheck(users == 1, "a login form without exactly one user field");
  FuzzCheck(passwords >= 1, "a login form without a password field");
  for (const KORHtmlFormField& field : form.fields) {
    FuzzCheck(!field.name.empty(), "a field without a name is submitted");
    FuzzCheck(field.role == KORHtmlFormField::Role::Value || field.value.empty(), "a credential field holds a value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const std::optional<KORHtmlLoginForm> form = KORFindLoginForm(page);
  if (!form) return 0;
  CheckShape(*form);

  const std::optional<KORHtmlLoginForm> again = KORFindLoginForm(page);
  FuzzCheck(again && SameForm(*form, *again), "the same page gave another form");

  const std::string written = PageOf(*form);
  if (written.size() > maxPageBytes || static_cast<std::size_t>(std::count(written.begin(), written.end(), '<')) > maxTags)
    return 0;
  const std::optional<KORHtmlLoginForm> readBack = KORFindLoginForm(written);
  FuzzCheck(readBack && SameForm(*form, *readBack), "the form written back reads as another form");
  return 0;
}
