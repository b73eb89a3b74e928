#pragma once
#include <string>
#include <vector>

// The shares one korhost process makes one after another: each is a product file and the name (or
// identifier) of the one object it shares.
struct KorhostShareItem {
  std::string productFile;
  std::string select;
};

// Every name of `names` in every file of `files`, file by file.
std::vector<KorhostShareItem> KorhostSharesOf(const std::vector<std::string>& files, const std::vector<std::string>& names);

// Reads a list of shares from `path` ("-": standard input): a line per share, the product file, a
// tab and the name; blank lines and lines starting with "#" are skipped. False with `problem` in
// words when the list cannot be read or a line has no tab.
bool KorhostReadShareList(const std::string& path, std::vector<KorhostShareItem>& shares, std::string& problem);
