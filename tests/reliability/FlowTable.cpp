/*
 * Turns flow rows into a Markdown table, with the catalog keys in the cells and the notice texts
 * collected for a list below.
 */
#include "tests/reliability/FlowTable.h"

#include <map>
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
  // Keyed by catalog keys, so a notice shown in several rows is listed once, in key order.
  std::map<std::string, std::string> texts;
  for (const FlowRow& row : rows) {
    // "A/B: text" splits into "A/B" and "text"; a bare "-" has no separator, stays whole in the
    // cell and adds no text.
    const std::size_t split = row.notice.find(": ");
    const std::string keys = row.notice.substr(0, split);
    if (split != std::string::npos) texts[keys] = row.notice.substr(split + 2);
    out << "| " << Cell(row.name) << " | " << Cell(row.result) << " | " << Cell(keys) << " | " << row.blocked.count()
        << " | " << Cell(row.leftovers) << " |\n";
  }
  if (!texts.empty()) out << "\nNotices (title|message):\n\n";
  for (const auto& [keys, text] : texts) out << "- " << keys << ": \"" << text << "\"\n";
  return out.str();
}
