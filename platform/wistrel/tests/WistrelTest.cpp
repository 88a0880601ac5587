/*
 * Drives the message box and the busy indicator through their public calls. InfoCtrlShow blocks
 * until its box closes, so ShowAndAnswer first stores an answer and sets a timer. AnswerBox then
 * runs inside the modal loop, records the box's state in the globals and posts the input that
 * closes it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "codepage/codepage.h"
#include "solvind32/CSkinTestDriver.h"
#include "wistrel/CBusyBox.h"
#include "wistrel/CInfoBox.h"
#include "wistrel/Wistrel.h"

namespace {

// What the "user" does once the box is up: runs from a timer inside the
// box's modal loop.
std::function<void(CSkinTestDriver&)> g_answer;
std::string g_shownText;
bool g_okVisible = false;

void AnswerBox(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  // A window timer repeats until killed; stopping it first keeps the answer to one run.
  KillTimer(hwnd, id);
  HWND box = CSkinTestDriver::FindOwnWindow(CInfoBox::kClassName);
  if (box == 0) return;
  CSkinTestDriver driver(box);
  g_shownText = driver.Text("InfoText");
  g_okVisible = driver.Visible("BtnOK");
  // A picture of the box for a person to look at.
  mkdir(WIDGET_TEST_OUTPUT, 0755);
  driver.SavePng(std::string(WIDGET_TEST_OUTPUT) + (g_okVisible ? "/notice_box.png" : "/question_box.png"));
  g_answer(driver);
}

int ShowAndAnswer(int type, const std::string& text, std::function<void(CSkinTestDriver&)> answer) {
  g_answer = std::move(answer);
  // Cleared so that the previous box's text cannot satisfy a check if no box comes up.
  g_shownText.clear();
  // A window timer: the window layer runs the procedures of window timers.
  SetTimer(CSkinTestDriver::TimerWindow(), 1, 0, AnswerBox);
  // Returns only after the box has closed, so the caller can read the recorded globals at once.
  return InfoCtrlShow(0, type, text.c_str());
}

TEST(WistrelTest, QuestionAnswersYesAndNo) {
  std::string text = codepage::Utf8ToGbk("请确认是否删除该巡航点？");
  EXPECT_EQ(ShowAndAnswer(2, text, [](CSkinTestDriver& d) { d.PostClick("BtnYes"); }), 1);
  EXPECT_EQ(g_shownText, text);
  EXPECT_FALSE(g_okVisible);
  EXPECT_EQ(ShowAndAnswer(2, text, [](CSkinTestDriver& d) { d.PostClick("BtnNo"); }), 0);
  EXPECT_EQ(ShowAndAnswer(2, text, [](CSkinTestDriver& d) { d.PostClick("BtnClose"); }), 0);
  // Run destroys its window before it returns, so no box may be left after three answers.
  EXPECT_EQ(CSkinTestDriver::FindOwnWindow(CInfoBox::kClassName), 0u);
}

TEST(WistrelTest, NoticesShowOneOkButton) {
  for (int type : {1, 5}) {
    EXPECT_EQ(ShowAndAnswer(type, "notice", [](CSkinTestDriver& d) { d.PostClick("BtnOK"); }), 1) << type;
    EXPECT_TRUE(g_okVisible);
    EXPECT_EQ(g_shownText, "notice");
  }
  // Escape answers 0 although a notice offers only OK.
  EXPECT_EQ(ShowAndAnswer(1, "", [](CSkinTestDriver& d) { d.PostKey(VK_ESCAPE); }), 0);
}

TEST(WistrelTest, BusyWaitShowsWhileItLives) {
  {
    CBusyWait busy(4, codepage::Utf8ToGbk("正在保存...").c_str());
    HWND box = CSkinTestDriver::FindOwnWindow(CBusyBox::kClassName);
    ASSERT_NE(box, 0u);
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(codepage::GbkToUtf8(CSkinTestDriver(box).Text("BusyText")), "正在保存...");
  }
  // The scope's end has destroyed busy, and its window with it.
  EXPECT_EQ(CSkinTestDriver::FindOwnWindow(CBusyBox::kClassName), 0u);
}

}  // namespace
