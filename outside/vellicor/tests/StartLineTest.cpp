// The worker's reading of its start line.
#include <gtest/gtest.h>

#include "VellicorStartLine.h"

namespace {

TEST(VellicorStartLine, ReadsTheClientsLine) {
  VELLICOR_START_LINE line;
  ASSERT_TRUE(ParseStartLine("CustomCmdLine=1;ProcessKey=2;CheckName=Vellicor_4660;MsgHWnd=4660", line));
  EXPECT_EQ(line.processKey, 2);
  EXPECT_EQ(line.checkName, "Vellicor_4660");
  EXPECT_EQ(line.clientWnd, 4660u);
  // Handles are written as signed numbers of their 32 bits; an appended text is ignored.
  ASSERT_TRUE(ParseStartLine("CustomCmdLine=1;ProcessKey=1;CheckName=V_-2;MsgHWnd=-2;", line));
  EXPECT_EQ(line.clientWnd, 0xFFFFFFFEu);
}

TEST(VellicorStartLine, RefusesLinesThatAreNotTheClients) {
  VELLICOR_START_LINE line;
  for (const char* text : {"", "ProcessKey=1;MsgHWnd=5", "CustomCmdLine=0;ProcessKey=1;MsgHWnd=5",
                           "CustomCmdLine=1;ProcessKey=x;MsgHWnd=5", "CustomCmdLine=1;ProcessKey=1",
                           "CustomCmdLine=1;ProcessKey=1;MsgHWnd=5x"}) {
    EXPECT_FALSE(ParseStartLine(text, line)) << text;
  }
}

}  // namespace
