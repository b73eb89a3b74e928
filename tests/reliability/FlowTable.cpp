#include "tests/reliability/FlowTable.h"

#include <sstream>

namespace {

// Pipes inside a cell would split it.
std::string Cell(std::string text) {
  for (char& c : text)
    if (c == '|') c = '/';
  return text;
}

}  // namespace

std::string FormatFlowTable(const std::string& title, const std::vector<FlowRow>& rows) {
  std::ostringstream out;
  out << "\n" << title << "\n\n";
  out << "| case | result | notice | blocked (ms) | leftovers |\n";
  out << "|---|---|---|---:|---|\n";
  for (const FlowRow& row : rows)
    out << "| " << Cell(row.name) << " | " << Cell(row.result) << " | " << Cell(row.notice) << " | "
        << row.blocked.count() << " | " << Cell(row.leftovers) << " |\n";
  return out.str();
}
