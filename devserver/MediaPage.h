#pragma once
#include <string>
#include <vector>

#include "devserver/MediaItem.h"
#include "devserver/ServerConfig.h"
#include "devserver/ViewerScripts.h"

namespace devserver {

// The HTML page listing what arrived, with thumbnails of pictures and product files; every value
// is escaped.
std::string renderMediaList(const std::vector<MediaItem>& items, const ServerConfig& config,
                            const ViewerScripts& viewer);
// The page of one media item: each field once, a link to its file, and its preview (a picture,
// or the structure and 3D view of a product file).
std::string renderMediaItem(const MediaItem& item, const ServerConfig& config, const ViewerScripts& viewer);

// How the pages show a size: megabytes of 1,000,000 bytes.
std::string megabytes(size_t bytes);

// What the media pages can preview of an item.
bool isProductFile(const MediaItem& item);
// The image type of a picture a browser shows; empty when there is none (or it could carry script).
std::string pictureType(const MediaItem& item);

}  // namespace devserver
