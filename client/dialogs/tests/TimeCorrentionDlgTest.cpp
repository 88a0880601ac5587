// The time-correction dialog and its calendar, clicked and typed into as a
// user would; the overlay records reach the real worker.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "DialogTestSupport.h"
#include "codepage/codepage.h"
#include "dialogs/DialogMessages.h"
#include "dialogs/TimeCorrentionDlg.h"
#include "solvind32/Solvind32.h"

namespace {

// Builds the line the worker logs for one overlay record. The tests compare the text exactly, so a
// change to the worker's format has to be repeated here.
std::string Record(int key, int enable, int time, int position) {
  char line[160];
  std::snprintf(line, sizeof line, "Cmd 28 WORK_CMD_TIME_CORRECT (16 bytes) key=%d enable=%d time=%d position=%d", key,
                enable, time, position);
  return line;
}

// Formats in the process's time zone, as the dialog does for its time text.
std::string LocalText(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

class TimeCorrentionDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenClientSkin();
    SharedWorker();
    // The worker and its log are shared by the whole program. A new key per test, 801 for the
    // first, keeps a test from finding the records of another.
    key_ = 800 + ++count_;
    dlg_ = std::make_unique<CTimeCorrentionDlg>(nullptr);
    ASSERT_TRUE(dlg_->Create(IDD_TIME_CORRECT_DLG, nullptr));
    // cell_ stands in for the play window and counts the notices that the dialog has closed.
    dlg_->SetPlayWnd(cell_.Wnd());
    dlg_->SetWndKey(key_);
    dlg_->ShowWindow(SW_SHOW);
    PumpAfx();
  }
  void TearDown() override {
    // A test may have destroyed the dialog itself, so the window is checked first.
    if (dlg_ && dlg_->IsWindow()) dlg_->DestroyWindow();
    PumpAfx();
  }
  CSkinTestDriver Driver() const { return CSkinTestDriver(dlg_->GetSafeHwnd()); }
  CSkinTestDriver CalendarDriver() const { return CSkinTestDriver(dlg_->Calendar().GetSafeHwnd()); }
  // The click goes through the queue and is handled by the pump, so its effects are in place when
  // this returns.
  void Click(const char* name) {
    Driver().PostClick(name);
    PumpAfx();
  }
  // Replaces the field's text by keystrokes: the click gives it the focus, End puts the caret
  // behind the last character, and one backspace is posted per old character. The length is read
  // before the pump runs, so it is still that of the old text.
  void Retype(const char* edit, const std::string& text) {
    CSkinTestDriver d = CalendarDriver();
    d.PostClick(edit);
    d.PostKey(VK_END);
    for (size_t i = d.Text(edit).size(); i > 0; --i) PostMessageA(dlg_->Calendar(), WM_CHAR, VK_BACK, 0);
    // The cast keeps a byte above 127 from being sign-extended into a wrong wParam.
    for (char c : text) PostMessageA(dlg_->Calendar(), WM_CHAR, static_cast<unsigned char>(c), 0);
    PumpAfx();
  }
  // Opens the calendar, types the time fields and presses its OK.
  int ChooseTime(const char* hour, const char* minute, const char* second) {
    Click("StaticCorrectTime");
    EXPECT_TRUE(dlg_->Calendar().IsWindowVisible());
    Retype("CalendarEditHour", hour);
    Retype("CalendarEditMinute", minute);
    Retype("CalendarEditSecond", second);
    CalendarDriver().PostClick("CalendarBtnOk");
    PumpAfx();
    // This is the dialog's time, not the calendar's, so it shows what the calendar's answer left
    // there.
    return dlg_->GetCorrectTime();
  }

  // Static, because gtest makes a new fixture object for each test and a plain member would start
  // again at 0.
  static int count_;
  int key_ = 0;
  CRecordingWnd cell_;
  std::unique_ptr<CTimeCorrentionDlg> dlg_;
};
int TimeCorrentionDlgTest::count_ = 0;

TEST_F(TimeCorrentionDlgTest, OpensAtTheCurrentTimeAtBottomLeft) {
  const std::time_t now = std::time(nullptr);
  const std::string shown = Driver().Text("StaticCorrectTime");
  // The clock may have moved on a second since the dialog was created, so the second before is
  // accepted too.
  EXPECT_TRUE(shown == LocalText(now) || shown == LocalText(now - 1)) << shown;
  EXPECT_EQ(Driver().Text("ComboBoxTimeShowPos"), codepage::Utf8ToGbk("左下"));
  EXPECT_FALSE(Driver().Checked("CheckBoxCorrectionEnable"));
  SaveArtifact(dlg_->GetSafeHwnd(), "time_correction");
}

TEST_F(TimeCorrentionDlgTest, OkSendsTheOverlayOrItsAbsence) {
  // Unchecked: flag 0, time 0, code 5.
  Click("BtnTimeCorrentionOK");
  EXPECT_TRUE(WaitWorkerLog(Record(key_, 0, 0, 5)));
  EXPECT_FALSE(dlg_->IsWindowVisible());
  EXPECT_EQ(cell_.Count(WM_TIME_CORRECT_CLOSED), 1);
  // Checked, at the time the dialog shows.
  dlg_->ShowWindow(SW_SHOW);
  Click("CheckBoxCorrectionEnable");
  const int time = dlg_->GetCorrectTime();
  // Checking the box sends the record at once, before OK is pressed.
  EXPECT_TRUE(WaitWorkerLog(Record(key_, 1, time, 5)));
  Click("BtnTimeCorrentionOK");
  // OK repeats the record that the check box has already sent. Waiting for the line would succeed
  // on the first one, so the two are counted.
  EXPECT_TRUE(SharedWorker().PumpUntil([&] { return CountInWorkerLog(Record(key_, 1, time, 5)) == 2; }));
  EXPECT_EQ(cell_.Count(WM_TIME_CORRECT_CLOSED), 2);
}

TEST_F(TimeCorrentionDlgTest, CheckAndPositionSendAtOnceAndCancelSendsNothing) {
  Click("CheckBoxCorrectionEnable");
  const int time = dlg_->GetCorrectTime();
  EXPECT_TRUE(WaitWorkerLog(Record(key_, 1, time, 5)));
  // The combo box's index is not the code sent: index 0 sends 4, index 6 sends 0. Index 1, the
  // initial bottom left with code 5, is left out because its record was checked above.
  const struct {
    int index;
    int code;
  } positions[] = {{0, 4}, {2, 6}, {3, 7}, {4, 1}, {5, 3}, {6, 0}, {7, 2}};
  for (const auto& p : positions) {
    Driver().PostSelect("ComboBoxTimeShowPos", p.index);
    PumpAfx();
    EXPECT_TRUE(WaitWorkerLog(Record(key_, 1, time, p.code))) << p.index;
  }
  Click("CheckBoxCorrectionEnable");  // unchecking ends the overlay at once
  // The record that ends the overlay carries time 0 and code 5, although the position chosen last
  // has code 2.
  EXPECT_TRUE(WaitWorkerLog(Record(key_, 0, 0, 5)));
  Click("CheckBoxCorrectionEnable");
  // The first of these two came from choosing index 7. The second shows that the position and the
  // time survive unchecking.
  EXPECT_TRUE(SharedWorker().PumpUntil([&] { return CountInWorkerLog(Record(key_, 1, time, 2)) == 2; }));
  // The last record is already in the log twice, so the text added from here on has to be looked
  // at separately.
  const std::string before = ReadWorkerLog();
  for (const char* closer : {"BtnTimeCorrentionCancel", "TimeCorrentionExit"}) {
    dlg_->ShowWindow(SW_SHOW);
    Click(closer);
    EXPECT_FALSE(dlg_->IsWindowVisible()) << closer;
  }
  // One notice for each of the two closers; checking and unchecking the box sent none.
  EXPECT_EQ(cell_.Count(WM_TIME_CORRECT_CLOSED), 2);
  // A record the closers sent would be logged after the cell's last one.
  Click("CheckBoxCorrectionEnable");
  EXPECT_TRUE(WaitWorkerLog(Record(key_, 0, 0, 5) + "\n"));
  const std::string after = ReadWorkerLog().substr(before.size());
  EXPECT_EQ(after.find(Record(key_, 1, time, 2)), std::string::npos);
}

TEST_F(TimeCorrentionDlgTest, AStoppedCellKeepsTheChosenTime) {
  const int chosen = ChooseTime("10", "20", "30");
  // A time of 0 does not replace the chosen time, but the enable flag is still taken over.
  dlg_->SetCorrectParam(0, 0);
  EXPECT_EQ(dlg_->GetCorrectTime(), chosen);
  EXPECT_EQ(dlg_->GetEnable(), 0);
  dlg_->SetCorrectParam(1700000000, 1);
  EXPECT_EQ(dlg_->GetCorrectTime(), 1700000000);
  EXPECT_EQ(Driver().Text("StaticCorrectTime"), LocalText(1700000000));
}

TEST_F(TimeCorrentionDlgTest, TheCalendarClampsItsFields) {
  // Numbers out of range go to the nearest limit and the field is rewritten, so "-1" becomes "00".
  // Text that is not a number counts as 0 but stays in the field, as "abc" does.
  const struct {
    const char* hour;
    const char* minute;
    const char* second;
    int hourOut, minuteOut, secondOut;
    const char* minuteText;  // what the minute field shows afterwards
  } cases[] = {
      {"25", "61", "99", 23, 59, 59, "59"},
      {"-3", "-1", "5", 0, 0, 5, "00"},
      {"7", "abc", "8", 7, 0, 8, "abc"},
  };
  for (const auto& c : cases) {
    // The three fields are typed anew for each row, so nothing carries over from the row before.
    const std::time_t t = ChooseTime(c.hour, c.minute, c.second);
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_EQ(local.tm_hour, c.hourOut) << c.hour;
    EXPECT_EQ(local.tm_min, c.minuteOut) << c.minute;
    EXPECT_EQ(local.tm_sec, c.secondOut) << c.second;
    EXPECT_EQ(CalendarDriver().Text("CalendarEditMinute"), c.minuteText);
    EXPECT_FALSE(dlg_->Calendar().IsWindowVisible());
  }
}

TEST_F(TimeCorrentionDlgTest, TheCalendarAnswersItsNotifyWindow) {
  CRecordingWnd owner;
  CCalendarWnd calendar;
  ASSERT_TRUE(calendar.CreateCalendar(nullptr));
  calendar.SetNotifyWnd(owner.Wnd());
  // The second argument is a slot number. It returns in wParam and the time in lParam, so one
  // window can tell several answers apart.
  calendar.SetTime(1700000000, 1);
  calendar.ShowFor(Driver().Control("StaticCorrectTime"), dlg_.get());
  SaveArtifact(calendar.GetSafeHwnd(), "calendar");
  CSkinTestDriver d(calendar.GetSafeHwnd());
  d.PostClick("CalendarBtnOk");
  PumpAfx();
  ASSERT_EQ(owner.Count(WM_CALENDAR_TIME), 1);
  EXPECT_EQ(owner.msgs[0].wParam, 1u);
  EXPECT_EQ(owner.msgs[0].lParam, 1700000000);
  calendar.DestroyWindow();
}

TEST_F(TimeCorrentionDlgTest, TheMonthGridTurnsMonthsAndPicksDays) {
  dlg_->SetCorrectParam(1700000000, 0);  // Wednesday 2023-11-15 in Shanghai
  Click("StaticCorrectTime");
  const HWND calendar = dlg_->Calendar().GetSafeHwnd();
  // Posts a press and a release at the same point, in client coordinates of the calendar, since
  // the days are found by position here and not by a control name.
  auto clickAt = [calendar](int x, int y) {
    PostMessageA(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(calendar, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  };
  // The header's left arrow goes back to October 2023, which starts on a
  // Sunday: the 20th is in the sixth column of the third week (the month
  // starts 4 px into the form, its days 50 px below its top, 33 x 24 each).
  clickAt(4 + 10, 4 + 14);
  // Column index 5 and row index 2 give the cell's middle, (185, 114). In a month that starts on a
  // Sunday this is day 2 * 7 + 5 + 1 = 20.
  clickAt(4 + 5 * 33 + 16, 4 + 50 + 2 * 24 + 12);
  PumpAfx();
  CalendarDriver().PostClick("CalendarBtnOk");
  PumpAfx();
  const std::time_t picked = dlg_->GetCorrectTime();
  std::tm local{};
  localtime_r(&picked, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 123 and 9 mean October 2023.
  EXPECT_EQ(local.tm_year, 123);
  EXPECT_EQ(local.tm_mon, 9);
  EXPECT_EQ(local.tm_mday, 20);
  // Picking a day keeps the time of day: 1700000000 is 22:13:20 UTC on the 14th, which is 06:13:20
  // on the 15th in Shanghai.
  EXPECT_EQ(local.tm_hour, 6);
}

TEST_F(TimeCorrentionDlgTest, ClearReturnsToTheOpeningTimeAndTodayMovesTheDate) {
  Click("StaticCorrectTime");
  Retype("CalendarEditHour", "03");
  CalendarDriver().PostClick("CalendarBtnClear");
  PumpAfx();
  // OK was not pressed, so the dialog still has the time the calendar was opened with, and Clear
  // must bring its hour back in place of "03".
  const std::time_t opened = dlg_->GetCorrectTime();
  std::tm local{};
  localtime_r(&opened, &local);
  char hour[4];
  std::strftime(hour, sizeof hour, "%H", &local);
  EXPECT_EQ(CalendarDriver().Text("CalendarEditHour"), hour);
  // A picked time of 2020 comes back to today's date with Today.
  const std::time_t old = 1577880000;  // 2020-01-01
  std::tm oldLocal{};
  localtime_r(&old, &oldLocal);
  dlg_->SetCorrectParam(static_cast<int>(old), 0);
  Click("StaticCorrectTime");
  CalendarDriver().PostClick("CalendarBtnToday");
  CalendarDriver().PostClick("CalendarBtnOk");
  PumpAfx();
  const std::time_t now = std::time(nullptr);
  std::tm today{}, chosen{};
  localtime_r(&now, &today);
  const std::time_t picked = dlg_->GetCorrectTime();
  localtime_r(&picked, &chosen);
  EXPECT_EQ(chosen.tm_yday, today.tm_yday);
  EXPECT_EQ(chosen.tm_hour, oldLocal.tm_hour);
}

TEST_F(TimeCorrentionDlgTest, TheCalendarHidesWhenItsOwnerOrAnchorGoes) {
  Click("StaticCorrectTime");
  ASSERT_TRUE(dlg_->Calendar().IsWindowVisible());
  // Under the time text, right edges level.
  RECT anchor{}, cal{};
  SkinCtrl_GetRect(Driver().Control("StaticCorrectTime"), &anchor);
  // The control's rectangle is in client coordinates and the calendar's in screen coordinates, so
  // the corner is converted before comparing. The calendar's right edge lies 1 px past that of the
  // text.
  POINT corner{anchor.right + 1, anchor.bottom};
  ClientToScreen(dlg_->GetSafeHwnd(), &corner);
  dlg_->Calendar().GetWindowRect(&cal);
  EXPECT_EQ(cal.right, corner.x);
  EXPECT_EQ(cal.top, corner.y);
  // Moving the dialog takes the calendar along.
  RECT dr{};
  dlg_->GetWindowRect(&dr);
  // SWP_NOSIZE makes the two zeros for width and height count for nothing; the dialog just moves
  // by (40, 30).
  dlg_->SetWindowPos(nullptr, dr.left + 40, dr.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  PumpAfx();
  dlg_->Calendar().GetWindowRect(&cal);
  EXPECT_EQ(cal.top, corner.y + 30);
  // Another control hides it.
  Click("ComboBoxTimeShowPos");
  EXPECT_FALSE(dlg_->Calendar().IsWindowVisible());
  Driver().PostClick("ComboBoxTimeShowPos");
  PumpAfx();
  // The anchor hidden, then the owner hidden.
  Click("StaticCorrectTime");
  SkinCtrl_Show(Driver().Control("StaticCorrectTime"), false);
  // Hiding the anchor does not hide the calendar in the same call; it follows while messages are
  // pumped.
  EXPECT_TRUE(PumpAfxUntil([&] { return !dlg_->Calendar().IsWindowVisible(); }, 2000));
  // The anchor has to be visible again before it can be clicked to open the calendar for the next
  // case.
  SkinCtrl_Show(Driver().Control("StaticCorrectTime"), true);
  Click("StaticCorrectTime");
  ASSERT_TRUE(dlg_->Calendar().IsWindowVisible());
  dlg_->ShowWindow(SW_HIDE);
  EXPECT_TRUE(PumpAfxUntil([&] { return !dlg_->Calendar().IsWindowVisible(); }, 2000));
  // The dialog's end takes the calendar with it.
  HWND calendar = dlg_->Calendar().GetSafeHwnd();
  // The calendar's handle was saved first, so that it can be checked after the dialog's window is
  // gone.
  dlg_->DestroyWindow();
  EXPECT_FALSE(IsWindow(calendar));
}

TEST_F(TimeCorrentionDlgTest, NonPositiveAndOtherSlotAnswersAreIgnored) {
  // Sent, not posted, so the dialog has dealt with the answer when the call returns.
  dlg_->SendMessage(WM_CALENDAR_TIME, 0, 0);
  dlg_->SendMessage(WM_CALENDAR_TIME, 0, -5);
  EXPECT_GT(dlg_->GetCorrectTime(), 0);
  dlg_->SendMessage(WM_CALENDAR_TIME, 1, 1600000000);  // another slot
  // The dialog opened at the current time, which is later than 1600000000 (September 2020), so the
  // two cannot be equal by chance.
  EXPECT_NE(dlg_->GetCorrectTime(), 1600000000);
}

}  // namespace
