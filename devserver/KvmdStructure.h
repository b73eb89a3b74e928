#pragma once
#include <filesystem>
#include <string>

namespace devserver {

// A product-structure export file (".kvmd") read for the media page's preview: the roots, every
// reference with its attributes, instances (with their rotation and translation) and triangle mesh, as JSON.
struct KvmdStructure {
  std::string json;   // set when the file could be read
  std::string error;  // otherwise what is wrong with it, in words
};

KvmdStructure readKvmdStructure(const std::filesystem::path& file);

// The same structure made small for a listing's thumbnail: no attributes, and the meshes
// coarsened (nearby vertices merged) to about `triangleBudget` triangles in all.
KvmdStructure readKvmdSummary(const std::filesystem::path& file, std::size_t triangleBudget = 60'000);

}  // namespace devserver
