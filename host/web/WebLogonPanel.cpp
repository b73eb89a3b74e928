#include <LUMPublishCommon/platform/WebLogonPanel.h>

#include <atomic>
#include <optional>
#include <string>

#include "host/web/KORCookieStore.h"
#include "host/web/KORHtmlLoginForm.h"
#include "host/web/KORHttpTransfer.h"
#include "host/web/KORLogonCredentials.h"
#include "host/web/KORLogonPanelHook.h"
#include "host/web/KORLogonPanelTestControls.h"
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
// itself without an action. Only to the origin of the login address the caller gave, so the
// password never goes to another server, nor from https down to http.
std::optional<std::string> SubmitAddress(const KORHtmlLoginForm& form, const std::string& page, const KORUrlParts& login) {
  std::string base = page;
  if (form.baseHref && !form.baseHref->empty())
    if (auto resolved = KORResolveUrl(page, *form.baseHref)) base = *resolved;
  std::optional<std::string> target =
      (form.action && !form.action->empty()) ? KORResolveUrl(base, *form.action) : std::optional<std::string>(page);
  if (!target) return std::nullopt;
  const auto targetParts = KORParseUrl(*target);
  if (!targetParts || !KORSameOrigin(login, *targetParts)) return std::nullopt;
  if (const auto hash = target->find('#'); hash != std::string::npos) target->erase(hash);
  return target;
}

std::string OriginOf(const KORUrlParts& u) { return u.scheme + "://" + u.host + ":" + std::to_string(u.port); }

std::string SiteOf(const KORUrlParts& u) {
  const bool defaultPort = (u.scheme == "https" && u.port == 443) || (u.scheme == "http" && u.port == 80);
  return defaultPort ? u.host : u.host + ":" + std::to_string(u.port);
}

KORLogonPanelHook::Hook& TheHook() {
  static auto* hook = new KORLogonPanelHook::Hook;
  return *hook;
}

std::atomic<bool> keepsTicketCookie{false};

HRESULT LogOn(const char* loginAddress);

}  // namespace

void KORLogonPanelHook::Set(Hook hook) { TheHook() = std::move(hook); }
const KORLogonPanelHook::Hook& KORLogonPanelHook::Get() { return TheHook(); }

WebLogonPanel::WebLogonPanel() = default;
WebLogonPanel::~WebLogonPanel() = default;

void KORLogonPanelTestControls::SetKeepsTicketCookie(bool keeps) { keepsTicketCookie = keeps; }

HRESULT WebLogonPanel::LoginCas(const char* loginAddress, const char*, const char*, char*) {
  const HRESULT result = LogOn(loginAddress);
  if (result == S_OK && keepsTicketCookie) KORCookieStore::Remove(ticketGrantingCookie);
  return result;
}

namespace {

HRESULT LogOn(const char* loginAddress) {
  if (!loginAddress) return E_INVALIDARG;
  const auto login = KORParseUrl(loginAddress);
  if (!login) return E_INVALIDARG;
  const std::optional<std::string> cookieBefore = KORCookieStore::ValueFor(loginAddress, ticketGrantingCookie);
  if (const auto& hook = KORLogonPanelHook::Get()) {
    if (hook(loginAddress) < 0) return E_ABORT;
    const std::optional<std::string> cookieAfter = KORCookieStore::ValueFor(loginAddress, ticketGrantingCookie);
    return cookieAfter && cookieAfter != cookieBefore ? S_OK : E_FAIL;
  }

  const std::string server = OriginOf(*login);
  const auto credentials = KORLogonCredentialSource::Obtain(server, SiteOf(*login));
  if (!credentials) return E_ABORT;

  // A login page reached through a redirect to another server is no login page of this one: the
  // logon fails there, before any credential goes out.
  KORHttpRequest pageRequest;
  pageRequest.address = loginAddress;
  pageRequest.interactive = true;
  pageRequest.stayOnOrigin = true;
  const KORHttpResponse page = KORHttpPerform(pageRequest);
  if (!page.answered || page.status != 200) return E_FAIL;
  const auto form = KORFindLoginForm(std::string_view(page.body.Data(), page.body.Size()));
  if (!form) return E_FAIL;
  const std::string pageAddress = page.finalAddress.empty() ? std::string(loginAddress) : page.finalAddress;
  const auto target = SubmitAddress(*form, pageAddress, *login);
  if (!target) return E_FAIL;

  std::string fields = EncodeFields(*form, *credentials);
  KORHttpRequest submit;
  submit.interactive = true;
  // A logon that worked redirects to the service, another server, as a GET without the form
  // (a 307/308 that would repeat the form there fails the transfer); the cookie tells the outcome.
  submit.answerFromAnyOrigin = true;
  if (form->method == "get") {
    submit.address = target->substr(0, target->find('?')) + "?" + fields;
  } else {
    submit.method = "POST";
    submit.address = *target;
    submit.bodyType = "application/x-www-form-urlencoded";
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
  if (cookieAfter && cookieAfter != cookieBefore) {
    KORLogonCredentialSource::NoteAccepted(server, credentials->user);
    return S_OK;
  }

  // The server showed its login form again: it refused these credentials (not a fault of its own).
  const auto last = KORParseUrl(answer.finalAddress);
  if (last && KORSameOrigin(*login, *last))
    if (const auto again = KORFindLoginForm(std::string_view(answer.body.Data(), answer.body.Size())))
      KORLogonCredentialSource::NoteRefused(server, *credentials, again->message);
  return E_FAIL;
}

}  // namespace
