/*
 * Builds the CAS pages as HTML strings: the login page in one of two layouts, and a simple message
 * page. The login page wraps the hidden values and action of a form already issued, so it must be
 * given the same variant that issued the form. Texts that come in as arguments pass through
 * htmlEscape() on their way into the markup.
 */
#include "devserver/CasLoginPage.h"

#include "devserver/HtmlEscape.h"

namespace devserver {

namespace {
std::string pageStart(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"UTF-8\">\n<title>" + htmlEscape(title) +
         "</title>\n</head>\n<body>\n";
}

std::string hiddenInputs(const LoginForm& form) {
  std::string html;
  // Names and values are escaped for the attribute; the browser undoes that, so the post carries
  // the exact strings redeem() compares.
  for (const auto& [name, value] : form.hidden)
    html += "  <input type=\"hidden\" name=\"" + htmlEscape(name) + "\" value=\"" + htmlEscape(value) + "\">\n";
  return html;
}

std::string errorBlock(const std::string& errorText) {
  // Without an error the element is left out altogether, so the presence of the msg block itself
  // marks a failed attempt.
  return errorText.empty() ? std::string() : "<div id=\"msg\" class=\"errors\">" + htmlEscape(errorText) + "</div>\n";
}
}  // namespace

std::string renderLoginPage(const std::string& variant, const LoginForm& form, const std::string& errorText) {
  std::string html = pageStart("CAS - Central Authentication Service");
  if (variant == "alternate") {
    html += "<header><form class=\"search\" action=\"/cas/search\" method=\"get\">"
            "<input type=\"text\" name=\"q\" placeholder=\"Search\"><button type=\"submit\">Go</button>"
            "</form></header>\n<main>\n<h2>Sign in</h2>\n" + errorBlock(errorText);
    // A client that simply takes the first form on the page would submit the search instead of
    // this one.
    html += "<form name=\"loginForm\" method=\"POST\" enctype=\"application/x-www-form-urlencoded\" action=\"" +
            htmlEscape(form.action) + "\">\n";
    html += hiddenInputs(form);
    // The ids differ from the names here (pw and password, user and username). The login handler
    // reads the posted names, so those must stay the same in both layouts.
    html += "  <p><label>Password <input type=\"password\" name=\"password\" id=\"pw\"></label></p>\n"
            "  <p><label>User <input type=\"text\" name=\"username\" id=\"user\" autocomplete=\"username\"></label></p>\n"
            "  <button type=\"submit\" name=\"go\">Sign in</button>\n</form>\n</main>\n";
  } else {
    html += "<main>\n<h1>Log in with your account</h1>\n" + errorBlock(errorText);
    html += "<form id=\"fm1\" method=\"post\" action=\"" + htmlEscape(form.action) + "\">\n";
    html += "  <label for=\"username\">Username</label>\n"
            "  <input id=\"username\" name=\"username\" type=\"text\" autocomplete=\"off\" value=\"\">\n"
            "  <label for=\"password\">Password</label>\n"
            "  <input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"off\" value=\"\">\n";
    html += hiddenInputs(form);
    html += "  <input type=\"submit\" name=\"submit\" accesskey=\"l\" value=\"LOGIN\">\n</form>\n</main>\n";
  }
  html += "</body>\n</html>\n";
  return html;
}

std::string renderCasMessagePage(const std::string& title, const std::string& text) {
  return pageStart(title) + "<main>\n<h1>" + htmlEscape(title) + "</h1>\n<p>" + htmlEscape(text) +
         "</p>\n</main>\n</body>\n</html>\n";
}

}  // namespace devserver
