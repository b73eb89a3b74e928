#pragma once
#include <string>
#include <vector>

// The candidates nearest to a mistyped word (edit distance, case ignored), nearest first; only
// those close enough to be what was meant, at most `most` of them.
std::vector<std::string> KorhostClosest(const std::string& given, const std::vector<std::string>& candidates,
                                        size_t most = 3);

// "did you mean \"share\"?", "did you mean \"a\", \"b\" or \"c\"?"; empty when nothing is near.
std::string KorhostDidYouMean(const std::string& given, const std::vector<std::string>& candidates);
