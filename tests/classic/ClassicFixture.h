#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/plm/KORPLMSession.h"
#include "tests/support/EditorSelection.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

class KORStateCommand;

// The sample product open with provider "TST" (no simplification unless a test asks), a current
// editor, a fresh frame and temporary directory for each test.
class ClassicTest : public testing::Test {
 public:
  // No command is alive but the frame's own main window.
  static bool NoCommandLeft();

 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the command as the frame does and pumps the loop until no command is left.
  // Answers false when one was still alive after the time limit.
  static bool RunToEnd();
  // Pumps until the command is in that state.
  static bool RunUntilState(KORStateCommand* command, const std::string& state);
  // The texts of the information notices shown, in order.
  static std::vector<std::string> Notices();
  // Files left in the temporary directory.
  std::vector<std::string> TempFiles() const;
  // The catalog text of the classic command's own catalog.
  static std::string CatalogText(const char* key);

  TempDir _Temp;
  ScopedEnv _TempEnv{"KORTemp", _Temp.str()};
  KORPLMSessionScope _Session{std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json"};
  EditorSelection _Editor;
};
