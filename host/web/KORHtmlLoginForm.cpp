/*
 * Finds the logon form in an HTML page and lists what submitting it would send. The page is
 * checked for size, parsed with Gumbo and walked in document order until a form with both a user
 * name and a password input turns up. A second walk over the whole page then looks for an error
 * message, which may stand outside the form. The results are copied strings, so they stay valid
 * after the parse tree is destroyed.
 */
#include "host/web/KORHtmlLoginForm.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

struct OutputDeleter {
  void operator()(GumboOutput* o) const { gumbo_destroy_output(&kGumboDefaultOptions, o); }
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::optional<std::string> Attribute(const GumboNode* node, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&node->v.element.attributes, name);
  if (!a) return std::nullopt;
  return std::string(a->value);
}

bool IsElement(const GumboNode* node, GumboTag tag) {
  return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag;
}

// Elements below `root` in document order, without recursion (pages may nest deeply).
template <class Visit>
void ForEachElement(const GumboNode* root, Visit visit) {
  // Returning false from visit skips that element's children but does not end the walk, so callers
  // that are done must keep returning false. The root itself is not visited.
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    // Text and comment nodes have no element data, so they are passed over before their union
    // members could be misread.
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE && node->type != GUMBO_NODE_DOCUMENT)
      continue;
    if (node != root && !visit(node)) continue;
    const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    // Pushed last to first, so that the stack gives back the first child first.
    for (unsigned i = children.length; i > 0; --i) stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
  }
}

std::string TextOf(const GumboNode* node) {
  std::string text;
  std::vector<const GumboNode*> stack{node};
  while (!stack.empty()) {
    const GumboNode* n = stack.back();
    stack.pop_back();
    if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA) {
      text += n->v.text.text;
    } else if (n->type == GUMBO_NODE_ELEMENT) {
      const GumboVector& c = n->v.element.children;
      for (unsigned i = c.length; i > 0; --i) stack.push_back(static_cast<const GumboNode*>(c.data[i - 1]));
    }
  }
  return text;
}

// Takes the first option marked selected, else the first option, else an empty string. An option
// without a value attribute counts with its text.
std::string SelectedValue(const GumboNode* select) {
  std::optional<std::string> first, selected;
  ForEachElement(select, [&](const GumboNode* n) {
    if (IsElement(n, GUMBO_TAG_OPTION)) {
      std::string v = Attribute(n, "value").value_or(TextOf(n));
      if (!first) first = v;
      if (!selected && Attribute(n, "selected")) selected = v;
    }
    return true;
  });
  return selected.value_or(first.value_or(""));
}

// Collects the form's controls in one walk and returns nothing unless a named user input and a
// named password input were both seen. User and password fields are added with empty values, told
// apart by their role.
std::optional<KORHtmlLoginForm> ReadForm(const GumboNode* form) {
  KORHtmlLoginForm out;
  out.action = Attribute(form, "action");
  // A method other than "get" is treated as "post", in any letter case.
  if (auto m = Attribute(form, "method")) out.method = Lower(*m) == "get" ? "get" : "post";
  bool haveUser = false, havePassword = false, submitSeen = false;
  ForEachElement(form, [&](const GumboNode* n) {
    if (n->type != GUMBO_NODE_ELEMENT) return true;
    const GumboTag tag = n->v.element.tag;
    if (tag != GUMBO_TAG_INPUT && tag != GUMBO_TAG_BUTTON && tag != GUMBO_TAG_SELECT && tag != GUMBO_TAG_TEXTAREA)
      return true;
    // Disabled controls are not submitted, so they cannot count as the user name or password input
    // either.
    if (Attribute(n, "disabled")) return false;
    const std::string name = Attribute(n, "name").value_or("");
    const std::string value = Attribute(n, "value").value_or("");
    auto add = [&](KORHtmlFormField::Role role, std::string v) {
      // Controls without a name are not sent.
      if (!name.empty()) out.fields.push_back({role, name, std::move(v)});
    };
    if (tag == GUMBO_TAG_SELECT) {
      add(KORHtmlFormField::Role::Value, SelectedValue(n));
      return false;
    }
    if (tag == GUMBO_TAG_TEXTAREA) {
      add(KORHtmlFormField::Role::Value, TextOf(n));
      return false;
    }
    const std::string type = Lower(Attribute(n, "type").value_or(tag == GUMBO_TAG_BUTTON ? "submit" : "text"));
    if (type == "submit" || type == "image") {
      // Pressing Enter submits the form with its first submit button.
      if (!submitSeen) add(KORHtmlFormField::Role::Value, value);
      // Set even when the button has no name: it then adds no field, but later submit buttons are
      // still left out.
      submitSeen = true;
    } else if (tag == GUMBO_TAG_BUTTON || type == "button" || type == "reset" || type == "file") {
      // Not submitted.
    } else if (type == "hidden") {
      add(KORHtmlFormField::Role::Value, value);
    } else if (type == "password") {
      if (!name.empty()) havePassword = true;
      add(KORHtmlFormField::Role::Password, "");
    } else if (type == "checkbox" || type == "radio") {
      if (Attribute(n, "checked")) add(KORHtmlFormField::Role::Value, value.empty() ? "on" : value);
    } else if ((type == "text" || type == "email") && !haveUser && !name.empty()) {
      haveUser = true;
      add(KORHtmlFormField::Role::User, "");
    } else {
      add(KORHtmlFormField::Role::Value, value);
    }
    return false;
  });
  if (!haveUser || !havePassword) return std::nullopt;
  return out;
}

// The wanted name must be lower case, because only the page's class names are lowered before
// comparing.
bool HasClass(const GumboNode* node, std::string_view wanted) {
  const auto classes = Attribute(node, "class");
  if (!classes) return false;
  std::string_view rest(*classes);
  while (!rest.empty()) {
    const std::size_t start = rest.find_first_not_of(" \t\r\n\f");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    // For the last class no separator is found, and min turns npos into the remaining length.
    const std::size_t end = std::min(rest.find_first_of(" \t\r\n\f"), rest.size());
    if (Lower(std::string(rest.substr(0, end))) == wanted) return true;
    rest.remove_prefix(end);
  }
  return false;
}

bool IsMessage(const GumboNode* node) {
  if (Attribute(node, "id").value_or("") == "msg") return true;
  for (const char* c : {"errors", "error", "alert-danger", "banner-danger"})
    if (HasClass(node, c)) return true;
  return false;
}

// A server's words on a terminal: no control characters (C0, DEL, C1 in UTF-8) that could move
// the cursor or recolour it, spaces collapsed, cut at a character boundary.
std::string CleanMessage(const std::string& text) {
  constexpr std::size_t maxBytes = 300;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // In UTF-8 the C1 controls are 0xC2 followed by 0x80 to 0x9F. The second byte must be checked,
    // since 0xC2 0xA0 is an ordinary no-break space.
    const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c1) {
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F || c == ' ') {
      // A run of spaces and control characters becomes one space, and none is written at the
      // start: "\n a\t\tb" gives "a b".
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += static_cast<char>(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.size() > maxBytes) {
    // Steps back while the first byte to be cut is a continuation byte. If a two-byte character
    // fills bytes 299 and 300, cut moves from 300 to 299 and the whole character goes.
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

// The HTML parser slows down with the square of the nesting depth; a login page is small, so
// anything far beyond one is refused before it can hold the interactive thread.
constexpr std::size_t maxPageBytes = 2u << 20;
// Compared with the number of '<' characters, which is cheap to count before parsing. Closing tags
// count too, so "<p></p>" counts as 2; exactly 8000 still passes.
constexpr std::size_t maxTags = 8000;

}  // namespace

std::optional<KORHtmlLoginForm> KORFindLoginForm(std::string_view html) {
  if (html.size() > maxPageBytes || static_cast<std::size_t>(std::count(html.begin(), html.end(), '<')) > maxTags)
    return std::nullopt;
  std::unique_ptr<GumboOutput, OutputDeleter> output(
      gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
  if (!output) return std::nullopt;
  std::optional<std::string> base;
  std::optional<KORHtmlLoginForm> found;
  ForEachElement(output->document, [&](const GumboNode* n) {
    if (found) return false;
    // The first base element with an href wins, as one without it leaves base empty. The walk
    // stops looking once the form is found, so a later base is ignored.
    if (IsElement(n, GUMBO_TAG_BASE) && !base) base = Attribute(n, "href");
    if (IsElement(n, GUMBO_TAG_FORM)) {
      // A form without both inputs, such as a search box, leaves found empty, and the walk goes on
      // to the next form.
      found = ReadForm(n);
      return false;
    }
    return true;
  });
  if (!found) return found;
  found->baseHref = base;
  ForEachElement(output->document, [&](const GumboNode* n) {
    // An element whose cleaned text is empty does not end the search, so an unfilled error box
    // does not hide a later message.
    if (!found->message.empty()) return false;
    if (n->type == GUMBO_NODE_ELEMENT && IsMessage(n)) {
      found->message = CleanMessage(TextOf(n));
      return false;
    }
    return true;
  });
  return found;
}
