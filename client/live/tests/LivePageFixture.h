// The live page set up against the real worker program: the page keeps the
// notices it posts to itself, its host (the main dialog's stand-in) keeps the
// files and texts sent to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "common/PlayErrorMsg.h"
#include "core/TaskInfoMgr.h"
#include "protocol/WorkResultInfo.h"
#include "live/CPlayRealMainWnd.h"
#include "live/LiveMessages.h"
#include "solvind32/Solvind32.h"
#include "winapi/TestClock.h"


constexpr UINT kLayoutChosen = 11027;
constexpr UINT kReinitMainUI = 11077;

// The page with the notices it posts to itself kept for the test.
// The PTZ records it posts itself are read as they are taken from the queue:
// the PTZ command code of a result, the cell and the privilege flag of a
// panel state, the point count of a cruise answer.
class CRecordingLivePage : public CPlayRealMainWnd {
 public:
  std::vector<PageMessage> notices;
  struct PtzNotice {
    UINT message;
    int value;
    int extra;
  };
  std::vector<PtzNotice> ptz;
  int Count(UINT message) const {
    int n = 0;
    for (const PtzNotice& p : ptz) n += p.message == message;
    return n;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kGridTrackClosed || message == WM_GIS_HIGHLIGHT_ALL) notices.push_back({message, wParam, lParam});
    RecordPtz(message, lParam);
    return CPlayRealMainWnd::WindowProc(message, wParam, lParam);
  }

 private:
  void RecordPtz(UINT message, LPARAM lParam) {
    if (lParam == 0) return;
    if (message == kPtzOperLog || message == kPtzNotice || message == kPtzCruiseNotice || message == WM_PTZ_REVERT) {
      const auto* r = reinterpret_cast<const PTZ_RESULT_INFO*>(lParam);
      ptz.push_back({message, r->command, r->path});
    } else if (message == WM_PTZ_PANEL_STATE) {
      const auto* s = reinterpret_cast<const PTZ_PANEL_STATE*>(lParam);
      ptz.push_back({message, s->cellIndex, s->privilege});
    } else if (message == WM_PTZ_CRUISE_EDIT || message == kCruiseErrorNotice) {
      ptz.push_back({message, reinterpret_cast<const CRUISE_RESULT_INFO*>(lParam)->pointCount, 0});
    } else if (message == WM_CELL_SELECTED) {
      ptz.push_back({message, static_cast<int>(lParam), 0});
    }
  }
};

// The main dialog's stand-in: keeps the files the worker reports and moves
// the test clock when asked through its queue.
class CFileHost : public CTestPage {
 public:
  static constexpr UINT kAdvanceClock = WM_APP + 7;
  std::vector<SNAP_FILE_INFO> files;
  std::vector<std::string> webSocketTexts;  // what the page asked to send, GBK

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data->dwData == 3 && data->cbData >= sizeof(SNAP_FILE_INFO)) {
        SNAP_FILE_INFO file;
        std::memcpy(&file, data->lpData, sizeof file);
        files.push_back(file);
      }
      return 1;
    }
    if (message == CPlayRealMainWnd::kWebSocketSend) {
      if (wParam) webSocketTexts.emplace_back(reinterpret_cast<const char*>(wParam));
      return 0;
    }
    if (message == kAdvanceClock) {
      TestClock_Advance(static_cast<DWORD>(wParam));
      return 0;
    }
    return CTestPage::WindowProc(message, wParam, lParam);
  }
};

// Answers the next Save As dialog with `path`; `proposed` gets the name it
// offered (GBK). `then` gets the message box that follows, when given.
inline void AnswerSaveAs(std::string* proposed, const std::string& path, BoxAnswer* then = nullptr) {
  Script({[proposed, path, then] {
    HWND dialog = FindFormWithControl("EditFileName");
    if (dialog == 0) {
      AnswerSaveAs(proposed, path, then);
      return;
    }
    CSkinTestDriver driver(dialog);
    *proposed = driver.Text("EditFileName");
    SkinEdit_SetText(driver.Control("EditFileName"), path.c_str(), 65001);
    driver.PostClick("BtnSave");
    if (then) AnswerNextBox(then);
  }});
}

inline std::string Utf8(const CString& gbk) { return codepage::GbkToUtf8(gbk.GetString()); }

class PlayRealMainWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SharedWorker();
    OpenLiveSkin();
    InitPlayErrorMsg();
    SetVersionTag("KETMO1.X");
    host = std::make_unique<CFileHost>();
    ASSERT_TRUE(host->CreatePage(40, 40, 644, 484));
    ASSERT_NE(page.CreatePage(host->GetSafeHwnd(), 1, "PlayReal"), 0);
    page.MoveWindow(0, 0, 644, 484);
    page.ShowWindow(SW_SHOW);
    PumpLive();
  }
  void TearDown() override {
    page.StopPlayReal(-1, true);
    PumpLive();
    page.DestroyPage();
    host.reset();
    SetVersionTag("");
    CTaskInfoMgr::GetInstance()->Clear();
  }
  static void SetVersionTag(const char* tag) { CLaunchPlatformLock().Data().previousVersionTag = tag; }

  static TASK_BEGIN_INFO Camera(const char* code, const char* address = "10.1.2.3") {
    TASK_BEGIN_INFO rec;
    rec.valid = 1;
    std::snprintf(rec.indexCode, sizeof rec.indexCode, "%s", code);
    std::snprintf(rec.cameraName, sizeof rec.cameraName, "%s", codepage::Utf8ToGbk("南门").c_str());
    std::snprintf(rec.decoderTag, sizeof rec.decoderTag, "std264");
    std::memcpy(rec.platformAddress, address, std::min(std::strlen(address), sizeof rec.platformAddress));
    rec.platformPort = 8080;
    return rec;
  }
  std::string Status(int cell) { return Utf8(page.Grid().GetCell(cell)->VideoWnd().GetStatus()); }
  std::string StartLine(int key, int cell, const char* code, const char* service, const char* extra) {
    char line[400];
    std::snprintf(line, sizeof line,
                  "Cmd 12 PLAY_CMD_REALPLAY_START (1956 bytes) key=%d kind=1 result=%u video=%u tag=std264 code=%s "
                  "service=%s https=0 domain= extra=%s",
                  key, page.GetSafeHwnd(), page.Grid().GetCell(cell)->VideoWnd().GetSafeHwnd(), code, service, extra);
    return line;
  }
  // The status follows the worker's answer: bounded for a sanitizer-built
  // worker on a loaded machine.
  bool WaitStatus(int cell, const std::string& text) {
    return PumpAfxUntil([&] { return Status(cell) == text; }, kWorkerAnswerMs);
  }

  std::unique_ptr<CFileHost> host;
  CRecordingLivePage page;
};
