#include <LUMPublishCommon/platform/WebLogonPanel.h>

#include <optional>
#include <string>

#include "host/web/KORCookieStore.h"
#include "host/web/KORHtmlLoginForm.h"
#include "host/web/KORHttpTransfer.h"
#include "host/web/KORLogonCredentials.h"
#include "host/web/KORUrl.h"

// Headless logon: the CAS login form is fetched, filled with the credentials of the host's
// credential source and submitted through the shared client, so the ticket-granting cookie lands
// in the shared store and the redirect back to the service opens the service's session too.

namespace {

constexpr const char* ticketGrantingCookie = "CASTGC";

std::string EncodeFields(const KORHtmlLoginForm& form, const KORLogonCredentials& credentials) {
  std::string body;
  for (const auto& field : form.fields) {
    if (!body.empty()) body += '&';
    body += KORFormUrlEncode(field.name);
    body += '=';
    switch (field.role) {
      case KORHtmlFormField::Role::User: body += KORFormUrlEncode(credentials.user); break;
      case KORHtmlFormField::Role::Password: body += KORFormUrlEncode(credentials.password); break;
      case KORHtmlFormField::Role::Value: body += KORFormUrlEncode(field.value); break;
    }
  }
  return body;
}

// Where the form goes: its action against the page address (or the page's <base>); the page
// itself without an action. Only to the origin of the page, so the password never goes to
// another server, and never from https down to http.
std::optional<std::string> SubmitAddress(const KORHtmlLoginForm& form, const std::string& page) {
  const auto pageParts = KORParseUrl(page);
  if (!pageParts) return std::nullopt;
  std::string base = page;
  if (form.baseHref && !form.baseHref->empty())
    if (auto resolved = KORResolveUrl(page, *form.baseHref)) base = *resolved;
  std::optional<std::string> target =
      (form.action && !form.action->empty()) ? KORResolveUrl(base, *form.action) : std::optional<std::string>(page);
  if (!target) return std::nullopt;
  const auto targetParts = KORParseUrl(*target);
  if (!targetParts || !KORSameOrigin(*pageParts, *targetParts)) return std::nullopt;
  if (const auto hash = target->find('#'); hash != std::string::npos) target->erase(hash);
  return target;
}

}  // namespace

WebLogonPanel::WebLogonPanel() = default;
WebLogonPanel::~WebLogonPanel() = default;

HRESULT WebLogonPanel::LoginCas(const char* loginAddress, const char*, const char*, char*) {
  if (!loginAddress) return E_INVALIDARG;
  const auto login = KORParseUrl(loginAddress);
  if (!login) return E_INVALIDARG;
  const std::optional<std::string> cookieBefore = KORCookieStore::ValueFor(loginAddress, ticketGrantingCookie);

  const auto credentials = KORLogonCredentialSource::Obtain(login->host);
  if (!credentials) return E_ABORT;

  KORHttpRequest pageRequest;
  pageRequest.address = loginAddress;
  pageRequest.interactive = true;
  const KORHttpResponse page = KORHttpPerform(pageRequest);
  if (!page.answered || page.status != 200) return E_FAIL;
  const auto form = KORFindLoginForm(std::string_view(page.body.Data(), page.body.Size()));
  if (!form) return E_FAIL;
  const std::string pageAddress = page.finalAddress.empty() ? std::string(loginAddress) : page.finalAddress;
  const auto target = SubmitAddress(*form, pageAddress);
  if (!target) return E_FAIL;

  std::string fields = EncodeFields(*form, *credentials);
  KORHttpRequest submit;
  submit.interactive = true;
  if (form->method == "get") {
    submit.address = target->substr(0, target->find('?')) + "?" + fields;
  } else {
    submit.method = "POST";
    submit.address = *target;
    submit.headerLines = {"Content-Type: application/x-www-form-urlencoded"};
    submit.body = fields.data();
    submit.bodyLength = fields.size();
  }
  // Journalled without the fields: a GET form carries the password in its address.
  KORHttpResponse answer = KORHttpPerform(submit, /*journal=*/false);
  KORWipeSecret(fields);
  KORWipeSecret(submit.address);
  answer.exchange.address = KORHttpJournal::MaskAddress(form->method == "get" ? target->substr(0, target->find('?')) : *target);
  KORHttpJournal::Record(answer.exchange);
  if (!answer.answered) return E_FAIL;

  // A logon that worked leaves a new ticket-granting cookie; a refused one leaves the old (or none).
  const std::optional<std::string> cookieAfter = KORCookieStore::ValueFor(loginAddress, ticketGrantingCookie);
  if (!cookieAfter || cookieAfter == cookieBefore) return E_FAIL;
  return S_OK;
}
