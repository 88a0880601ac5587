// Saving and seeking an instant playback through the real Save As dialog and
// the real worker: the proposed name, the path-length refusal, the records.
#include <unistd.h>

#include <filesystem>

#include "LivePageFixture.h"
#include "protocol/WorkResultMsg.h"
#include "live/CPlayRealCtrlWnd.h"
#include "solvind32/Solvind32.h"

namespace {

using PlayRealInstantTest = PlayRealMainWndTest;

// Every part is written without padding: 2021, 3, 2, 9, 5, 7 gives 202132957. The struct tm fields
// count years from 1900 and months from 0, so the name adds 1900 and 1.
TEST(InstantSaveNameTest, DateAndTimeWithoutLeadingZerosThenTheCamera) {
  struct tm when {};
  when.tm_year = 2021 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 2;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  EXPECT_EQ(CPlayRealMainWnd::InstantSaveName(when, "gate"), "202132957_gate.mp4");
  when.tm_mon = 11;
  when.tm_mday = 31;
  when.tm_hour = 23;
  when.tm_min = 59;
  when.tm_sec = 59;
  EXPECT_EQ(CPlayRealMainWnd::InstantSaveName(when, "gate"), "20211231235959_gate.mp4");
}

TEST_F(PlayRealInstantTest, SaveAsGoesToTheWorkerAndTooLongAPathIsRefused) {
  ASSERT_EQ(page.Fun_PlayRealStart(Camera("instant-1"), 0), 1);
  ASSERT_TRUE(WaitStatus(0, ""));
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kavrel-instant-" + std::to_string(getpid()));
  // The process id in the folder name keeps test processes running at the same time apart.
  std::filesystem::create_directories(folder);
  const std::string target = (folder / "saved.mp4").string();
  std::string proposed;
  const time_t before = std::time(nullptr);
  // The answer is arranged before the command, because SendMessage does not return until the page
  // has handled it, dialog included.
  AnswerSaveAs(&proposed, target);
  page.SendMessage(WM_LIVE_BAR_COMMAND, 13, 0);
  char line[700];
  std::snprintf(line, sizeof line, "PLAY_CMD_INSTANT_SAVE (520 bytes) key=200 main=%u path=%s", host->GetSafeHwnd(),
                target.c_str());
  EXPECT_TRUE(WaitWorkerLog(line));
  // The name offered was made at the moment of the click.
  bool known = false;
  // The name only resolves to seconds and the clock may tick during the dialog, so each second
  // from before the click until now is tried. The camera name is compared in GBK.
  for (time_t t = before; t <= std::time(nullptr); ++t) {
    struct tm local {};
    localtime_r(&t, &local);
    known = known || CPlayRealMainWnd::InstantSaveName(local, codepage::Utf8ToGbk("南门")) == proposed;
  }
  EXPECT_TRUE(known) << proposed;
  // A folder whose path leaves no room for the name: refused, nothing sent.
  const std::filesystem::path deep = folder / std::string(240 - folder.string().size(), 'd');
  std::filesystem::create_directories(deep);
  BoxAnswer box;
  AnswerSaveAs(&proposed, (deep / "x.mp4").string(), &box);
  const int saves = CountInWorkerLog("PLAY_CMD_INSTANT_SAVE (520 bytes)");
  page.SendMessage(WM_LIVE_BAR_COMMAND, 13, 0);
  ASSERT_TRUE(PumpAfxUntil([&] { return box.shown; }, 15000));
  EXPECT_EQ(codepage::GbkToUtf8(box.text), "路径过长，无法保存！");
  // Seeking reaches the worker with the slider's position.
  page.SendMessage(WM_LIVE_BAR_SLIDER, 37, 0);
  EXPECT_TRUE(WaitWorkerLog("PLAY_CMD_INSTANT_SEEK (8 bytes) key=200 value=37"));
  // The seek was sent after the refused save and is already in the log, so an unchanged count
  // shows that no save record went out.
  EXPECT_EQ(CountInWorkerLog("PLAY_CMD_INSTANT_SAVE (520 bytes)"), saves);
  std::filesystem::remove_all(folder);
}

// Both 203 and 3 address cell 3, while 199 and 225 match no cell and must change nothing.
TEST_F(PlayRealInstantTest, ProgressReachesTheCellOfItsKeyOrNumber) {
  auto status = [&](int cell) {
    return CSkinTestDriver(page.Grid().GetCell(cell)->LiveBar()->GetSafeHwnd()).Text("BackPlayStatus");
  };
  const struct {
    WPARAM keyOrCell;
    int current, total;
    int cell;  // -1: ignored
  } cases[] = {{203, 5, 60, 3}, {3, 7, 60, 3}, {201, 9, 30, 1}, {225, 1, 2, -1}, {199, 1, 2, -1}};
  for (const auto& c : cases) {
    // All four texts are taken before each message, so a progress that lands in a wrong cell is
    // noticed as well as one that is missing.
    const std::string before[4] = {status(0), status(1), status(2), status(3)};
    // The low word carries the current second and the high word the total.
    page.SendMessage(WM_INSTANT_PLAYBACK_PROGRESS, c.keyOrCell, MAKELPARAM(c.current, c.total));
    for (int cell = 0; cell < 4; ++cell) {
      char shown[32];
      std::snprintf(shown, sizeof shown, "%02dS/%02dS", c.current, c.total);
      EXPECT_EQ(status(cell), cell == c.cell ? std::string(shown) : before[cell]) << c.keyOrCell << " " << cell;
    }
  }
}

}  // namespace
