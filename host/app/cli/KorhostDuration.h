#pragma once
#include <optional>
#include <string>

// A duration as people type it: "90" (seconds), "90s", "2m" or "2min", "1h", and sums of them
// ("1m30s"). Answers the whole seconds, or nothing for text that is no positive duration.
std::optional<int> KorhostParseDuration(const std::string& text);
