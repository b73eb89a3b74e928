/*
 * Makes the list of shares, either by pairing every file with every name or by parsing a text list
 * line by line.
 */
#include "host/app/KorhostShareList.h"

#include <fstream>
#include <iostream>

std::vector<KorhostShareItem> KorhostSharesOf(const std::vector<std::string>& files, const std::vector<std::string>& names) {
  std::vector<KorhostShareItem> shares;
  for (const std::string& file : files)
    for (const std::string& name : names) shares.push_back({file, name});
  return shares;
}

// Items are appended to `shares`, and those read before a bad line stay there, so the list counts
// only when the answer is true.
bool KorhostReadShareList(const std::string& path, std::vector<KorhostShareItem>& shares, std::string& problem) {
  std::ifstream file;
  if (path != "-") {
    file.open(path);
    if (!file) {
      problem = "cannot read the list of shares " + path + ": check that the file exists and is readable";
      return false;
    }
  }
  std::istream& in = path == "-" ? std::cin : file;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // A list with CR LF line ends would otherwise carry the CR into the name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    // The first tab divides the line; later tabs belong to the name. Both sides must be non-empty.
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) {
      problem = "line " + std::to_string(number) + " of the list of shares " + path +
                " is not a product file, a tab and a name";
      return false;
    }
    shares.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  // The loop ends on end of file and on a read error alike; bad() tells the error apart.
  if (in.bad()) {
    problem = "cannot read the list of shares " + path;
    return false;
  }
  return true;
}
