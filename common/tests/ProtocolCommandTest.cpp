/*
 * Checks which program is cut from quoted, unquoted, unterminated and blank command lines.
 */
#include <gtest/gtest.h>

#include "common/ProtocolCommand.h"

namespace {

TEST(ProtocolCommand, QuotedAndUnquotedProgramsInAnyCase) {
  // The quoted path with a blank must stay whole although it has no "exe"; the unquoted one
  // without "exe" ends at the blank or at the end of the text.
  struct Case { const char* command; const char* program; } cases[] = {
      {"\"/opt/kavrel/bin/Kavrel.exe\" \"%1\"", "/opt/kavrel/bin/Kavrel.exe"},
      {"\"/opt/my tools/Tool\" %1", "/opt/my tools/Tool"},
      {"/opt/tool/Tool.exe \"%1\"", "/opt/tool/Tool.exe"},
      {"/opt/tool/TOOL.EXE %1", "/opt/tool/TOOL.EXE"},
      {"  /usr/bin/tool %1", "/usr/bin/tool"},
      {"/usr/bin/tool", "/usr/bin/tool"},
      {"\"/unterminated", ""},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramOfCommand(c.command), c.program) << c.command;
}

}  // namespace
