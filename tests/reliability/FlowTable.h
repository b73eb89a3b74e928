#pragma once
#include <chrono>
#include <string>
#include <vector>

// The table the fault matrix and the soak print: one row per flow or phase, in columns a person
// can read in a terminal and paste into the documentation as it stands.
struct FlowRow {
  std::string name;
  std::string result;     // what the controller answered and what the page was called with
  std::string notice;     // catalog keys of the notice shown ("-" when none): "TitleKey/MessageKey: text"
  std::chrono::milliseconds blocked{0};  // the interactive thread inside StartUpload
  std::string leftovers;  // files and counted objects after the flow
};

// Markdown table; `title` heads it. The notice column holds the catalog keys; the text of each
// notice shown follows the table once.
std::string FormatFlowTable(const std::string& title, const std::vector<FlowRow>& rows);
