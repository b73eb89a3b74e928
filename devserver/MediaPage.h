#pragma once
#include <string>
#include <vector>

#include "devserver/MediaItem.h"
#include "devserver/ServerConfig.h"

namespace devserver {

// The HTML page listing what arrived; every value is escaped.
std::string renderMediaList(const std::vector<MediaItem>& items, const ServerConfig& config);
// The page of one media item with all its fields and a link to its file.
std::string renderMediaItem(const MediaItem& item, const ServerConfig& config);

}  // namespace devserver
