/*
 * Turns one top-level component of an XML file into a tree of live components. Build loads the
 * file and picks the node by name; BuildNode then creates the component, its text properties and,
 * by recursion, its children. A failure at any level makes the whole build answer null, with the
 * reason left in `error`.
 */
#include "host/frame/components/KORCAfrDescriptionFile.h"

#include <pugixml.hpp>

#include <cstring>
#include <string>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include "host/frame/viewers/KORCAfrUrlViewerComponent.h"

namespace KORCAfrDescriptionFile {
namespace {

std::string ViewerKind(const pugi::xml_node& node) {
  // An empty setting counts as unset and an empty attribute as absent, so the answer is never
  // empty. When set, it applies to every viewer in the file.
  if (const char* set = KORGetEnv("KOR_URL_VIEWER"); set && *set) return set;
  const char* kind = node.attribute("viewer").as_string("chromium");
  return *kind ? kind : "chromium";
}

// Far deeper than any panel layout; the limit keeps the recursion (and the tree's release, which
// recurses too) well inside the stack whatever the file holds.
constexpr int maxNesting = 64;

KORSmartPtr<KORCAfrFrameComponent> BuildNode(const pugi::xml_node& node, int depth, std::string& error) {
  // Build starts at depth 1, so levels 1 to 64 are built and a component on level 65 fails the
  // whole tree.
  if (depth > maxNesting) {
    error = "components nested more than " + std::to_string(maxNesting) + " levels deep";
    return {};
  }
  const std::string name = node.attribute("name").as_string();
  const std::string kind = node.attribute("kind").as_string("Panel");
  if (name.empty()) {
    error = "a component without a name";
    return {};
  }
  KORSmartPtr<KORCAfrFrameComponent> component;
  // Only this kind has a class of its own. Any other text makes a plain component that just
  // carries it as its kind.
  if (kind == "UrlViewer")
    component.adopt(new KORCAfrUrlViewerComponent(name, ViewerKind(node)));
  else
    component.adopt(new KORCAfrFrameComponent(name, kind));
  if (!component) {
    error = "out of memory";
    return {};
  }
  for (const pugi::xml_node& property : node.children("property")) {
    const std::string propertyName = property.attribute("name").as_string();
    // A nameless property is skipped, while a nameless component fails the build. A missing value
    // becomes an empty text.
    if (propertyName.empty()) continue;
    component->AddTextProperty(propertyName, KORUnicodeString(property.attribute("value").as_string()));
  }
  for (const pugi::xml_node& childNode : node.children("component")) {
    auto child = BuildNode(childNode, depth + 1, error);
    if (!child) return {};
    // The parent takes its own reference here, so the child survives when `child` lets go. Without
    // a reference name children are appended, which keeps the order of the file.
    component->AddChild(child.get());
  }
  return component;
}

}  // namespace

KORSmartPtr<KORCAfrFrameComponent> Build(const std::string& path, const std::string& componentName, std::string& error) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_file(path.c_str());
  if (!parsed) {
    error = "cannot read the description file " + path + ": " + parsed.description();
    return {};
  }
  for (const pugi::xml_node& node : document.child("components").children("component")) {
    // The first match wins: a later component of the same name is not reached, and mistakes inside
    // other top-level components go unnoticed.
    if (componentName == node.attribute("name").as_string()) return BuildNode(node, 1, error);
  }
  error = "no component " + componentName + " in " + path;
  return {};
}

}  // namespace KORCAfrDescriptionFile
