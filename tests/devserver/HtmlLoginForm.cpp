/*
 * Finds the login form in a page's HTML and works out the address it submits to. Gumbo parses the
 * text into a tree, which is searched for forms and then, form by form, for inputs. The result
 * holds copies of the strings, so it outlives the tree.
 */
#include "tests/devserver/HtmlLoginForm.h"

#include <gumbo.h>

#include <strings.h>

#include <vector>

namespace devserver_test {

namespace {
std::string attribute(const GumboNode* node, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&node->v.element.attributes, name);
  // A missing attribute and an empty one look the same to callers.
  return a ? a->value : "";
}

// A node is added before its children, so the results come in document order.
void collect(const GumboNode* node, GumboTag tag, std::vector<const GumboNode*>& out) {
  if (node->type != GUMBO_NODE_ELEMENT) return;
  if (node->v.element.tag == tag) out.push_back(node);
  const GumboVector& children = node->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) collect(static_cast<const GumboNode*>(children.data[i]), tag, out);
}
}  // namespace

std::optional<HtmlLoginForm> findLoginForm(const std::string& html) {
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  std::optional<HtmlLoginForm> result;
  std::vector<const GumboNode*> forms;
  collect(output->root, GUMBO_TAG_FORM, forms);
  for (const GumboNode* form : forms) {
    HtmlLoginForm candidate;
    candidate.action = attribute(form, "action");
    candidate.method = attribute(form, "method");
    std::vector<const GumboNode*> inputs;
    collect(form, GUMBO_TAG_INPUT, inputs);
    for (const GumboNode* input : inputs) {
      std::string type = attribute(input, "type"), name = attribute(input, "name");
      // Type names are compared without regard to case, and an input without a type counts as
      // text. The first named text input is kept, while a later password input replaces an earlier
      // one.
      if (strcasecmp(type.c_str(), "hidden") == 0)
        candidate.hidden.emplace_back(name, attribute(input, "value"));
      else if (strcasecmp(type.c_str(), "password") == 0)
        candidate.passwordField = name;
      else if ((type.empty() || strcasecmp(type.c_str(), "text") == 0) && candidate.userField.empty())
        candidate.userField = name;
    }
    // A password input without a name leaves this empty, and the search moves on to the next form.
    if (!candidate.passwordField.empty()) {
      result = candidate;
      break;
    }
  }
  // The collected nodes point into this tree, so it is freed only after the loop, which is left by
  // break to get here.
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return result;
}

std::string resolveAction(const std::string& pageUrl, const std::string& action) {
  if (action.empty()) return pageUrl;
  if (action.find("://") != std::string::npos) return action;
  size_t hostEnd = pageUrl.find('/', pageUrl.find("://") + 3);
  return pageUrl.substr(0, hostEnd) + action;
}

}  // namespace devserver_test
