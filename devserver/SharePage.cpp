/*
 * Renders the share page and the start page by filling named placeholders in HTML templates. Names
 * go in through htmlEscape, while the share page's lists travel together as one JSON object
 * through scriptJson.
 */
#include "devserver/SharePage.h"

#include "devserver/HtmlEscape.h"
#include "devserver/PageTemplate.h"
#include "devserver/ScriptJson.h"
#include "devserver/page/PageFiles.h"

namespace devserver {

std::string renderSharePage(const ServerConfig& config, const std::vector<InstanceInfo>& instances, size_t current) {
  nlohmann::ordered_json data;
  data["instances"] = nlohmann::ordered_json::array();
  for (size_t i = 0; i < instances.size(); ++i)
    data["instances"].push_back(
        {{"name", instances[i].name}, {"address", instances[i].address}, {"current", i == current}});
  data["communities"] = nlohmann::ordered_json::array();
  for (const auto& c : config.communities()) data["communities"].push_back({{"id", c.id}, {"name", c.name}});
  data["contentTypes"] = nlohmann::ordered_json::array();
  // Created before the loop so that it is an empty object, not absent, when no type has a label.
  data["contentTypeLabels"] = nlohmann::ordered_json::object();
  for (const auto& t : config.mediaTypes()) {
    data["contentTypes"].push_back(t.type);
    if (!t.label.empty()) data["contentTypeLabels"][t.type] = t.label;
  }

  // An index past the end gives an empty name, and then no instance is marked current either.
  std::string name = current < instances.size() ? instances[current].name : std::string();
  return fillTemplate(page::kShareHtml, {{"INSTANCE_NAME", htmlEscape(name)}, {"SHARE_DATA", scriptJson(data)}});
}

std::string renderRootPage(const InstanceInfo& instance) {
  return fillTemplate(page::kRootHtml, {{"INSTANCE_NAME", htmlEscape(instance.name)}});
}

}  // namespace devserver
