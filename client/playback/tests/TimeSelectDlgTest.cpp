// The time-range dialog run modally as the page runs it: OK with each span
// shows the first check that fails in a message box and stays open, a
// calendar answer of 0 changes nothing, an accepted span closes with IDOK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "codepage/codepage.h"
#include "dialogs/DialogMessages.h"
#include "playback/CTimeSelectDlg.h"

namespace {

constexpr int32_t kT = 1766714400;

// Runs the steps one timer tick apart inside the modal loop; a step that
// answers false is tried again on the next tick.
void RunSteps(std::shared_ptr<std::vector<std::function<bool()>>> steps, size_t i) {
  if (i >= steps->size()) return;
  Script({[steps, i] { RunSteps(steps, (*steps)[i]() ? i + 1 : i); }});
}

HWND DialogWnd() { return FindFormWithControl("BtnTimeSeleOK"); }

// Reads the message box, closes it, then sets a time and presses OK again.
std::function<bool()> AnswerThen(std::vector<std::string>& texts, int slot, int32_t time) {
  return [&texts, slot, time] {
    HWND box = FindFormWithControl("MsCenterTextInfo");
    if (box == 0) return false;
    CSkinTestDriver driver(box);
    texts.push_back(codepage::GbkToUtf8(driver.Text("MsCenterTextInfo")));
    driver.PostClick("MsBtnOK");
    PostMessageA(DialogWnd(), WM_CALENDAR_TIME, static_cast<WPARAM>(slot), time);
    CSkinTestDriver(DialogWnd()).PostClick("BtnTimeSeleOK");
    return true;
  };
}

TEST(TimeSelectDlgTest, TheChecksRunInOrderUntilASpanIsAccepted) {
  OpenLiveSkin();
  CTimeSelectDlg dlg;
  dlg.SetTimeRange(0, 0);
  dlg.SetTitle(codepage::Utf8ToGbk("分析"));
  std::vector<std::string> texts;
  auto steps = std::make_shared<std::vector<std::function<bool()>>>();
  steps->push_back([] {
    if (DialogWnd() == 0) return false;
    CSkinTestDriver(DialogWnd()).PostClick("BtnTimeSeleOK");
    return true;
  });
  steps->push_back([&texts] {
    if (FindFormWithControl("MsCenterTextInfo") == 0) return false;
    HWND box = FindFormWithControl("MsCenterTextInfo");
    CSkinTestDriver driver(box);
    texts.push_back(codepage::GbkToUtf8(driver.Text("MsCenterTextInfo")));
    driver.PostClick("MsBtnOK");
    PostMessageA(DialogWnd(), WM_CALENDAR_TIME, 0, kT);
    PostMessageA(DialogWnd(), WM_CALENDAR_TIME, 1, kT);
    CSkinTestDriver(DialogWnd()).PostClick("BtnTimeSeleOK");
    return true;
  });
  steps->push_back(AnswerThen(texts, 1, kT + 4));
  steps->push_back(AnswerThen(texts, 1, kT + 86401));
  steps->push_back(AnswerThen(texts, 1, 0));  // ignored: the end stays
  steps->push_back([&texts] {
    if (FindFormWithControl("MsCenterTextInfo") == 0) return false;
    SaveArtifact(DialogWnd(), "time_select_dialog");
    return AnswerThen(texts, 1, kT + 86400)();
  });
  RunSteps(steps, 0);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  const std::vector<std::string> expected = {"请选择开始和结束时间!", "开始时间必须小于结束时间!", "选择的录像时间太短!",
                                             "选择的录像时间过长!", "选择的录像时间过长!"};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(dlg.GetBeginTime(), kT);
  EXPECT_EQ(dlg.GetEndTime(), kT + 86400);
}

TEST(TimeSelectDlgTest, FiveSecondsAreAcceptedAndCancelKeepsTheSpan) {
  OpenLiveSkin();
  const struct {
    const char* button;
    int result;
  } rows[] = {{"BtnTimeSeleOK", IDOK}, {"BtnTimeSeleCancel", IDCANCEL}, {"TimeSelectExit", IDCANCEL}};
  for (const auto& r : rows) {
    CTimeSelectDlg dlg;
    dlg.SetTimeRange(kT, kT + 5);
    auto steps = std::make_shared<std::vector<std::function<bool()>>>();
    const char* button = r.button;
    steps->push_back([button] {
      if (DialogWnd() == 0) return false;
      CSkinTestDriver(DialogWnd()).PostClick(button);
      return true;
    });
    RunSteps(steps, 0);
    EXPECT_EQ(dlg.DoModal(), r.result) << r.button;
    EXPECT_EQ(dlg.GetEndTime() - dlg.GetBeginTime(), 5);
  }
}

}  // namespace
