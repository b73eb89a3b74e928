/*
 * Finds the known words closest to a mistyped one and phrases them as a question. KorhostClosest
 * scores each candidate by edit distance, drops the distant ones and sorts the rest;
 * KorhostDidYouMean joins the names it returns.
 */
#include "host/app/cli/KorhostClosest.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Levenshtein distance on a single row: `diagonal` keeps the value of the previous row that row[j
// - 1] has just overwritten. Two swapped letters cost 2, as in "shaer" and "share".
size_t Distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> KorhostClosest(const std::string& given, const std::vector<std::string>& candidates,
                                        size_t most) {
  const std::string word = Lower(given);
  // A third of the word may be wrong; a word that begins or holds the candidate counts too.
  const size_t allowed = std::max<size_t>(2, word.size() / 3);
  std::vector<std::pair<size_t, std::string>> near;
  for (const std::string& candidate : candidates) {
    const std::string other = Lower(candidate);
    size_t d = Distance(word, other);
    // A typed part of a candidate counts as one error at most: "pub" is 4 away from "publish" but
    // scores 1. Under three letters too many names would match.
    if (word.size() >= 3 && other.find(word) != std::string::npos) d = std::min<size_t>(d, 1);
    if (d <= allowed && std::none_of(near.begin(), near.end(), [&](const auto& n) { return n.second == candidate; }))
      near.emplace_back(d, candidate);
  }
  // Stable, so equally near names keep the order of the candidates.
  std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<std::string> names;
  for (const auto& n : near) {
    if (names.size() == most) break;
    names.push_back(n.second);
  }
  return names;
}

std::string KorhostDidYouMean(const std::string& given, const std::vector<std::string>& candidates) {
  const std::vector<std::string> names = KorhostClosest(given, candidates);
  if (names.empty()) return "";
  std::string text = "did you mean ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += "\"" + names[i] + "\"";
  }
  return text + "?";
}
