#pragma once
#include <string>
#include <vector>

#include "devserver/InstanceInfo.h"
#include "devserver/ServerConfig.h"

namespace devserver {

// The share page of instance `current`: the picks of server (every instance, the current one
// selected), community and content type, from the configuration. The script of the page fills the
// picks from a JSON block.
std::string renderSharePage(const ServerConfig& config, const std::vector<InstanceInfo>& instances, size_t current);

// The community's start page, with links to the share page and the media listing.
std::string renderRootPage(const InstanceInfo& instance);

}  // namespace devserver
