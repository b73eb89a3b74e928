#pragma once
#include <string>
#include <utility>
#include <vector>

using Fields = std::vector<std::pair<std::string, std::string>>;

// A name as it must appear in a Content-Disposition line ('"', CR, LF percent-encoded).
std::string ExpectedDispositionName(const std::string& name);

// The upload body written out by hand from its layout, for comparison with what was built/sent.
std::string ExpectedMultipart(const std::string& boundary, const std::string& sentFileName, const std::string& fileBytes,
                              const Fields& fields);
