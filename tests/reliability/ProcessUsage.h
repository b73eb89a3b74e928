#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// What a long run may grow: open file descriptors and resident memory of this process.
std::size_t OpenFileDescriptors();
std::size_t ResidentBytes();

// Regular files under a folder, relative to it, sorted; empty when the folder is missing.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder);
