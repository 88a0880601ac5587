/*
 * Checks the answers of the modal boxes and the lifetime of the busy window. InfoCtrlShow returns
 * only once its box is closed, so a timer set beforehand does the clicking while the box is up.
 */
#include <gtest/gtest.h>

#include "bexmoor/Bexmoor.h"
#include "solvind32/CSkinTestDriver.h"
#include "wistrel/CBusyBox.h"
#include "wistrel/CInfoBox.h"

namespace {

const char* g_button = nullptr;

void Answer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  // A timer repeats until killed; another tick could click the box of a later check.
  KillTimer(hwnd, id);
  HWND box = CSkinTestDriver::FindOwnWindow(CInfoBox::kClassName);
  if (box) CSkinTestDriver(box).PostClick(g_button);
}

int ShowAndClick(INFO_DIALOG_TYPE type, const char* button) {
  HWND helper = CSkinTestDriver::TimerWindow();
  g_button = button;
  SetTimer(helper, 1, 0, Answer);
  return InfoCtrlShow(helper, type, "text");
}

TEST(BexmoorTest, BoxesAnswerAsClicked) {
  EXPECT_EQ(ShowAndClick(INFO_DIALOG_NOTICE, "BtnOK"), 1);
  EXPECT_EQ(ShowAndClick(INFO_DIALOG_WARNING, "BtnClose"), 0);
  EXPECT_EQ(ShowAndClick(INFO_DIALOG_QUESTION, "BtnYes"), 1);
  EXPECT_EQ(ShowAndClick(INFO_DIALOG_QUESTION, "BtnNo"), 0);
}

TEST(BexmoorTest, BusyWaitLastsUntilHidden) {
  HBUSYWAIT busy = ShowBusyWait(BUSY_WAIT_NORMAL, "");
  ASSERT_NE(busy, nullptr);
  HWND box = CSkinTestDriver::FindOwnWindow(CBusyBox::kClassName);
  ASSERT_NE(box, 0u);
  EXPECT_TRUE(IsWindowVisible(box));
  HideBusyWait(busy);
  EXPECT_FALSE(IsWindow(box));
  // A null handle must be accepted and do nothing.
  HideBusyWait(nullptr);
}

}  // namespace
