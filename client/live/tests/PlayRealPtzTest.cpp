// PTZ on the live page against the real worker program: the privilege rules
// in front of command 23, the worker's PTZ and cruise results routed on as
// heap copies, the operation-log texts, the panel kept on the selected cell,
// the hot keys, and the GIS notices.
#include <json/json.h>

#include <ctime>

#include "LivePageFixture.h"
#include "protocol/WorkResultMsg.h"
#include "live/PtzOperLog.h"

namespace {

using PlayRealPtzTest = PlayRealMainWndTest;

// The text of the next notice box, closed with its OK button.
void AnswerNextInfoBox(BoxAnswer* answer) {
  Script({[answer] {
    HWND box = FindFormWithControl("InfoText");
    if (box == 0) {
      AnswerNextInfoBox(answer);
      return;
    }
    CSkinTestDriver driver(box);
    answer->shown = true;
    answer->text = driver.Text("InfoText");
    driver.PostClick("BtnOK");
  }});
}

std::string PtzLine(int key, int command, int action, int param) {
  char line[160];
  std::snprintf(line, sizeof line, "PLAY_CMD_PTZ (284 bytes) key=%d command=%d action=%d param=%d ", key, command,
                action, param);
  return line;
}

void SendResult(HWND page, const PTZ_RESULT_INFO& result, ULONG_PTR type = COPYDATA_PTZ_RESULT,
                DWORD size = sizeof(PTZ_RESULT_INFO)) {
  COPYDATASTRUCT data{type, size, const_cast<PTZ_RESULT_INFO*>(&result)};
  ::SendMessageA(page, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

TEST_F(PlayRealPtzTest, HotKeyStopsGoOutWithoutTheRightAndPanelStopsDoNot) {
  ASSERT_EQ(page.Fun_PlayRealStart(Camera("ptz-right-1"), 0), 1);
  ASSERT_TRUE(WaitStatus(0, ""));
  SetVersionTag("DOLVEX1.0");
  CTaskInfoMgr::GetInstance()->SetPrivilege("ptz-right-1", "quelt_010100");
  std::vector<std::string> errors;
  page.SetErrorNotify([&](const std::string& text) { errors.push_back(codepage::GbkToUtf8(text)); });
  const int starts = CountInWorkerLog(PtzLine(200, 24, 0, -1));
  page.ProcHotKey(3, 0);  // pan right pressed: needs the right
  page.ProcHotKey(3, 1);  // released: a stop goes out without it
  ASSERT_TRUE(WaitWorkerLog(PtzLine(200, 24, 1, -1)));
  EXPECT_EQ(CountInWorkerLog(PtzLine(200, 24, 0, -1)), starts);
  EXPECT_TRUE(errors.empty());
  // The panel's stop of the same move is refused with the cell's text.
  PTZ_CMD_INFO stop;
  stop.command = 24;
  stop.action = 1;
  const int stops = CountInWorkerLog(PtzLine(200, 24, 1, -1));
  page.SendMessage(WM_PTZ_COMMAND, reinterpret_cast<WPARAM>(&stop), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "\n\n错误:窗口0云台控制无权限");
  // With the right, a command without a name goes out with the camera's,
  // and the caller's record keeps it.
  CTaskInfoMgr::GetInstance()->SetPrivilege("ptz-right-1", "quelt_010100,quelt_010200");
  PTZ_CMD_INFO preset;
  preset.command = 39;
  preset.action = 0;
  preset.param = 5;
  page.SendMessage(WM_PTZ_COMMAND, reinterpret_cast<WPARAM>(&preset), 0);
  EXPECT_TRUE(WaitWorkerLog(PtzLine(200, 39, 0, 5)));
  EXPECT_EQ(codepage::GbkToUtf8(preset.cameraName), "南门");
  EXPECT_EQ(CountInWorkerLog(PtzLine(200, 24, 1, -1)), stops);
  // A panel command for a cell that does not play says so in that cell.
  page.SendMessage(WM_PTZ_COMMAND, reinterpret_cast<WPARAM>(&preset), 2);
  EXPECT_EQ(Status(2), "窗口2云台控制，该窗口未播放");
}

TEST_F(PlayRealPtzTest, TheWorkersResultsAreRoutedAsTheirOwnCopies) {
  ASSERT_EQ(page.Fun_PlayRealStart(Camera("ptz-result-1"), 0), 1);
  ASSERT_TRUE(WaitStatus(0, ""));
  // The worker answers a PTZ command with a result for the operation log.
  page.PTZCtrl(21, 0, -1, 0);
  ASSERT_TRUE(PumpAfxUntil([&] { return page.Count(CPlayRealMainWnd::kPtzOperLog) == 1; }, 15000));
  EXPECT_EQ(page.ptz.back().value, 21);
  // The other paths, sent as another process would.
  struct Case {
    int path, command;
    const char* text;
    UINT notice;  // 0: the log path
    bool revert;
  };
  const Case cases[] = {
      {0, 22, "", 0, false},
      {0, 37, "", 0, false},
      {0, 8, "预置点已满", 0, false},
      {11602, 36, "设备忙", CPlayRealMainWnd::kPtzNotice, true},
      {0, 37, "巡航失败", CPlayRealMainWnd::kPtzCruiseNotice, true},
      {5, 38, "巡航停止失败", CPlayRealMainWnd::kPtzCruiseNotice, true},
  };
  for (const Case& c : cases) {
    page.ptz.clear();
    PTZ_RESULT_INFO result;
    result.path = c.path;
    result.command = c.command;
    codepage::CopyField(result.text, codepage::Utf8ToGbk(c.text));
    BoxAnswer box;
    if (c.text[0]) AnswerNextInfoBox(&box);
    SendResult(page.GetSafeHwnd(), result);
    const UINT notice = c.notice ? c.notice : CPlayRealMainWnd::kPtzOperLog;
    ASSERT_TRUE(PumpAfxUntil([&] { return page.Count(notice) == 1 && (!c.text[0] || box.shown); }, 15000)) << c.command;
    PumpLive();
    EXPECT_EQ(page.Count(WM_PTZ_REVERT), c.revert ? 1 : 0) << c.command;
    EXPECT_EQ(page.ptz.size(), c.revert ? 2u : 1u) << c.command;
    for (const auto& p : page.ptz) EXPECT_EQ(p.value, c.command);
    if (c.text[0]) {
      EXPECT_EQ(codepage::GbkToUtf8(box.text), c.text);
    }
  }
  // Other types and short payloads are not acted on.
  page.ptz.clear();
  PTZ_RESULT_INFO result;
  result.command = 21;
  SendResult(page.GetSafeHwnd(), result, CPlayRealMainWnd::kPtzOperLog);
  SendResult(page.GetSafeHwnd(), result, COPYDATA_PTZ_RESULT, sizeof result - 1);
  SendResult(page.GetSafeHwnd(), result, COPYDATA_CRUISE_RESULT, sizeof result);
  PumpLive();
  EXPECT_TRUE(page.ptz.empty());
}

TEST_F(PlayRealPtzTest, CruisePathsGoToTheWorkerAndItsAnswerReachesTheEditor) {
  ASSERT_EQ(page.Fun_PlayRealStart(Camera("ptz-cruise-1"), 1), 1);
  ASSERT_TRUE(WaitStatus(1, ""));
  CRUISE_PATH_INFO path;
  path.windowKey = 1;
  path.routeNumber = 3;
  path.pointCount = 2;
  path.points[0] = PTZ_POINT{4, 10, 20, 0};
  path.points[1] = PTZ_POINT{7, 5, 30, 0};
  page.SendMessage(WM_PTZ_CRUISE_SET, reinterpret_cast<WPARAM>(&path), 1);
  EXPECT_EQ(path.windowKey, 201);
  EXPECT_TRUE(WaitWorkerLog("PLAY_CMD_SET_CRUISE (4108 bytes) key=201 route=3 points=2"));
  CRUISE_QUERY_PARAM query;
  query.routeNumber = 3;
  std::snprintf(query.indexCode, sizeof query.indexCode, "ptz-cruise-1");
  page.SendMessage(WM_PTZ_CRUISE_QUERY, reinterpret_cast<WPARAM>(&query), 1);
  ASSERT_TRUE(PumpAfxUntil([&] { return page.Count(WM_PTZ_CRUISE_EDIT) == 1; }, 15000));
  EXPECT_EQ(page.ptz.back().value, 2);
  // An error answer shows its text instead.
  auto failed = std::make_unique<CRUISE_RESULT_INFO>();
  failed->pointCount = -1;
  codepage::CopyField(failed->text, codepage::Utf8ToGbk("查询巡航路径失败"));
  BoxAnswer box;
  AnswerNextInfoBox(&box);
  COPYDATASTRUCT data{COPYDATA_CRUISE_RESULT, sizeof *failed, failed.get()};
  page.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  ASSERT_TRUE(PumpAfxUntil([&] { return box.shown; }, 15000));
  EXPECT_EQ(codepage::GbkToUtf8(box.text), "查询巡航路径失败");
  EXPECT_EQ(page.Count(CPlayRealMainWnd::kCruiseErrorNotice), 1);
  // Without the right neither goes out.
  SetVersionTag("DOLVEX1.0");
  CTaskInfoMgr::GetInstance()->SetPrivilege("ptz-cruise-1", "quelt_010100");
  std::vector<std::string> errors;
  page.SetErrorNotify([&](const std::string& text) { errors.push_back(codepage::GbkToUtf8(text)); });
  const int sets = CountInWorkerLog("PLAY_CMD_SET_CRUISE (4108 bytes) key=201");
  page.SendMessage(WM_PTZ_CRUISE_SET, reinterpret_cast<WPARAM>(&path), 1);
  page.SendMessage(WM_PTZ_CRUISE_QUERY, reinterpret_cast<WPARAM>(&query), 1);
  PumpLive();
  EXPECT_EQ(errors, (std::vector<std::string>{"\n\n错误:窗口1云台控制无权限", "\n\n错误:窗口1云台控制无权限"}));
  EXPECT_EQ(CountInWorkerLog("PLAY_CMD_SET_CRUISE (4108 bytes) key=201"), sets);
}

TEST_F(PlayRealPtzTest, SelectionPointsThePanelAtTheCellWithItsPrivilege) {
  SetVersionTag("DOLVEX1.0");
  TASK_BEGIN_INFO allowed = Camera("ptz-sel-1"), refused = Camera("ptz-sel-2");
  CTaskInfoMgr::GetInstance()->AddTaskInfo(allowed);
  CTaskInfoMgr::GetInstance()->AddTaskInfo(refused);
  CTaskInfoMgr::GetInstance()->SetPrivilege("ptz-sel-1", "quelt_010100,quelt_010200");
  CTaskInfoMgr::GetInstance()->SetPrivilege("ptz-sel-2", "quelt_010100");
  page.SetCellTaskInfo(0, allowed);
  page.SetCellTaskInfo(3, refused);
  // A click in a cell: the grid tells the page, the page the panel.
  for (int cell : {0, 3}) {
    page.ptz.clear();
    page.Grid().SendMessage(WM_CELL_SELECTED, 0, cell);
    ASSERT_TRUE(PumpAfxUntil([&] { return page.Count(WM_PTZ_PANEL_STATE) == 1; }, 15000));
    EXPECT_EQ(page.ptz.back().value, cell);
    EXPECT_EQ(page.ptz.back().extra, cell == 0 ? 1 : 0);
  }
  // Hot key 12 from the last of four cells wraps to cell 0.
  page.ptz.clear();
  page.ProcHotKey(12, 0);
  ASSERT_TRUE(PumpAfxUntil([&] { return page.Count(WM_PTZ_PANEL_STATE) == 1; }, 15000));
  EXPECT_EQ(page.ptz.back().value, 0);
  // Showing the panel places it at the host's bottom right and points it at the selection.
  page.ptz.clear();
  page.ShowPTZPanel(1);
  ASSERT_TRUE(PumpAfxUntil([&] { return page.Count(WM_PTZ_PANEL_STATE) == 1; }, 15000));
  EXPECT_TRUE(::IsWindowVisible(page.PtzPanel().GetHWND()));
  RECT panel{}, client{};
  ::GetWindowRect(page.PtzPanel().GetHWND(), &panel);
  host->GetClientRect(&client);
  POINT corner{client.right, client.bottom};
  host->ClientToScreen(&corner);
  EXPECT_EQ(panel.right, corner.x);
  EXPECT_EQ(panel.bottom, corner.y);
  page.ShowPTZPanel(0);
  EXPECT_FALSE(::IsWindowVisible(page.PtzPanel().GetHWND()));
}

TEST(PtzOperLogTest, TheTableGivesTheTextsAndTheRightGoesToTheBusinessField) {
  const std::string name = codepage::Utf8ToGbk("门口");
  const struct {
    int code;
    bool logged;
    const char* content;
    const char* act;
    const char* first;
  } table[] = {
      {21, true, "向上移动", "云台控制", "quelt_010200"},   {16, true, "光圈变小", "云台控制", "quelt_010200"},
      {8, true, "设置门口", "设置预置点", "quelt_010300"},   {39, true, "调用门口", "调用预置点", "quelt_010200"},
      {37, true, "开始巡航：门口", "云台控制", "quelt_010200"}, {38, true, "停止巡航：门口", "云台控制", "quelt_010200"},
      {34, true, "开始轨迹记录", "云台控制", "quelt_010300"}, {-21, true, "停止轨迹回放", "云台控制", "quelt_010200"},
      {200, true, "云台锁定成功", "云台控制", "quelt_010200"}, {-2, true, "灯光关闭", "云台控制", "quelt_010200"},
      {-36, false, "", "", ""},                             {40, false, "", "", ""},
  };
  for (const auto& t : table) {
    PTZ_LOG_ENTRY entry;
    ASSERT_EQ(PtzLogEntryOf(t.code, name, entry), t.logged) << t.code;
    if (!t.logged) continue;
    EXPECT_EQ(codepage::GbkToUtf8(entry.content), t.content) << t.code;
    EXPECT_EQ(codepage::GbkToUtf8(entry.act), t.act) << t.code;
    EXPECT_STREQ(entry.firstCode, t.first) << t.code;
  }
  // A long name is cut at 511 bytes, on a whole character.
  PTZ_LOG_ENTRY entry;
  ASSERT_TRUE(PtzLogEntryOf(37, std::string(600, 'a'), entry));
  EXPECT_EQ(entry.content.size(), 511u);
  const PLAT_LOG_INFO log = MakePtzOperLog("quelt_010300", "act", "content", 0, "cam-1", "values");
  EXPECT_EQ(log.strBusiness, "quelt_010300");
  EXPECT_EQ(log.strIndexCode, "cam-1");
  EXPECT_FALSE(log.bObjectGiven);
  EXPECT_EQ(log.nOperateResult, 0);
}

// The notices the channel got and the contexts of the JSON the main dialog got.
struct GisRecord {
  std::vector<std::string> channel;
  std::vector<std::string> Contexts(const CFileHost& host) const {
    std::vector<std::string> out;
    for (const std::string& json : host.webSocketTexts) {
      Json::Value root;
      Json::Reader reader;
      if (reader.parse(codepage::GbkToUtf8(json), root)) out.push_back(root["comment"]["commenttype"].asString() + "|" +
                                                                         root["comment"]["context"].asString());
    }
    return out;
  }
};

TEST_F(PlayRealPtzTest, GisNoticesReachTheChannelAndTheWebSocket) {
  GisRecord gis;
  page.SetToolCheckWriter([&](const std::string& text) {
    gis.channel.push_back(text);
    return gis.channel.size() == 1 ? -1 : 0;  // a missing listener does not stop the WebSocket copy
  });
  SetVersionTag("RAVUN1.0");
  page.SetCellTaskInfo(0, Camera("gis-a"));
  page.SetCellTaskInfo(2, Camera("gis-c"));
  page.SetCellTaskInfo(1, Camera("gis;x:1"));  // would add pairs of its own
  page.SendMessage(WM_GIS_HIGHLIGHT_ALL, 1, 0);
  page.SendMessage(WM_GIS_HIGHLIGHT, 2, 0);
  page.SendMessage(WM_GIS_HIGHLIGHT, 1, 0);
  page.SendMessage(CPlayRealMainWnd::kGridTrackClosed, 0, 0);
  const std::vector<std::string> expected = {
      "Type:HighLightList;IndexCode:gis-a;IndexWnd:1;IndexCode:gis-c;IndexWnd:3;",
      "Type:HighLightPoint;IndexCode:gis-c;IndexWnd:3;",
      "Type:ClosePlayRealGridTrack;",
  };
  EXPECT_EQ(gis.channel, expected);
  EXPECT_EQ(gis.Contexts(*host), (std::vector<std::string>{"HighLightList|" + expected[0], "HighLightPoint|" + expected[1],
                                                          "ClosePlayRealGridTrack|" + expected[2]}));
  // In the grid-track layout the highlights are not sent.
  page.SendMessage(kLayoutChosen, 3, 0);
  PumpLive();
  gis.channel.clear();
  page.SendMessage(WM_GIS_HIGHLIGHT_ALL, 3, 0);
  page.SendMessage(WM_GIS_HIGHLIGHT, 0, 0);
  EXPECT_TRUE(gis.channel.empty());
  // Grid track of cell 2: moved into cell 0, the worker told, the notice about it.
  const time_t before = std::time(nullptr);
  page.SendMessage(WM_LIVE_BAR_COMMAND, 22, 2);
  EXPECT_TRUE(WaitWorkerLog("Cmd 30 PLAY_CMD_SWAP_WND (4 bytes) first=202 second=200"));
  ASSERT_EQ(gis.channel.size(), 1u);
  const std::string prefix = "Type:PlayRealGridTrack9;IndexCode:gis-c;PlayTime:";
  ASSERT_EQ(gis.channel[0].rfind(prefix, 0), 0u) << gis.channel[0];
  const long when = std::atol(gis.channel[0].c_str() + prefix.size());
  EXPECT_GE(when, before);
  EXPECT_LE(when, std::time(nullptr));
  EXPECT_EQ(gis.channel[0].back(), ';');
  page.SetToolCheckWriter(nullptr);
}

}  // namespace
