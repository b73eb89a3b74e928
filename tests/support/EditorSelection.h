#pragma once
#include <string>
#include <vector>

class KORCSO;

// A current editor for the life of the object, whose selection a test fills with paths of
// stored objects (each path lists identifiers from the root down).
class EditorSelection {
 public:
  EditorSelection();
  ~EditorSelection();
  EditorSelection(const EditorSelection&) = delete;
  EditorSelection& operator=(const EditorSelection&) = delete;

  // Replaces the selection.
  void Select(const std::vector<std::vector<std::string>>& paths);
  KORCSO* CSO() const;
};
