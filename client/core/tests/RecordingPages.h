// Pages for the main dialog's tests that keep every call the dialog makes:
// a grid of cells with their records and playing marks, the messages their
// windows get, and the camera list's and picture list's calls.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/ICameraListWnd.h"
#include "core/IPicListWnd.h"
#include "core/IPlayBackPage.h"
#include "core/IPlayRealPage.h"
#include "winapi/windows.h"

// The calls of one page, in order, as text ("Start(c1,0)").
struct PageRecord {
  std::vector<std::string> calls;
  std::vector<std::pair<UINT, WPARAM>> messages;  // what the page window got
  // An empty code means the cell has no record; GetCellTaskInfo then returns 0.
  std::vector<std::string> cellCode = std::vector<std::string>(4);
  // Changed by SetCellPlaying and StopEvery. The start and stop calls of a single cell leave it
  // alone, so a test sees just the marks the dialog sets.
  std::vector<bool> playing = std::vector<bool>(4, false);
  std::vector<std::string> statusText = std::vector<std::string>(4);
  int selected = 0;
  // Both pages' start methods return this as it stands; a test changes it to choose the answer the
  // dialog gets.
  int startResult = 1;
  // The wParam of each 11027 message the window got, in order of arrival.
  std::vector<int> layouts() const;
  bool Has(const std::string& call) const;
  int Count(const std::string& prefix) const;
};

// The window procedure of a recording page's window.
HWND CreateRecordingWindow(HWND parent, UINT id, PageRecord* record);

// The part the live and playback pages share. Cell setters store their values in `rec` without
// adding to `calls`, while commands are logged as text, so tests check the first by state and the
// second by `calls`.
template <class Base>
class RecordingCells : public Base {
 public:
  PageRecord rec;
  HWND CreatePage(HWND parent, UINT id, const char*) override {
    // The window keeps the address of `rec`, so a page must not be moved or destroyed while its
    // window still gets messages. `this->` is needed because the member comes from a base that
    // depends on the template argument.
    this->m_hPageWnd = CreateRecordingWindow(parent, id, &rec);
    return this->m_hPageWnd;
  }
  void StopAll() override { StopEvery("StopAll"); }
  void ClearSelection() override { rec.calls.push_back("ClearSelection"); }
  // The lowest cell without a playing mark: with marks 1, 1, 0, 0 it is 2, and with four marks set
  // it is -1. A code stored in the cell does not count.
  int FindIdleCell() override {
    for (size_t i = 0; i < rec.playing.size(); ++i) {
      if (!rec.playing[i]) return static_cast<int>(i);
    }
    return -1;
  }
  int GetSelectedCell() override { return rec.selected; }
  // `at` throws for a cell outside 0 to 3, -1 included, so a wrong cell number from the dialog
  // ends the test instead of passing unseen.
  void SetCellTaskInfo(int cell, const TASK_BEGIN_INFO& record) override { rec.cellCode.at(cell) = record.indexCode; }
  void SetCellStatusText(int cell, const std::string& text) override { rec.statusText.at(cell) = text; }
  void SetCellPlaying(int cell, bool playing) override { rec.playing.at(cell) = playing; }
  int GetCellTaskInfo(int cell, TASK_BEGIN_INFO& out) override {
    // On 0 `out` keeps what the caller had in it.
    if (cell < 0 || cell >= 4 || rec.cellCode[cell].empty()) return 0;
    // Just the index code was stored, so the other fields come back with their defaults and not as
    // the dialog set them.
    out = TASK_BEGIN_INFO();
    std::snprintf(out.indexCode, sizeof out.indexCode, "%s", rec.cellCode[cell].c_str());
    return 1;
  }
  void Fun_OnSnapBtnClick(const SNAPSHOT_PARAM& s) override { Call("Snap", s.windowKey); }
  void Fun_OnRecordBtnClick(const CLIP_RECORD_PARAM& c) override { Call("Record", c.windowKey); }
  void ProcHotKey(int action, int released) override { Call("HotKey", action, released); }

 protected:
  // Logs the bare name, then takes the mark and code from each cell. Status texts and the selected
  // cell stay as they were.
  void StopEvery(const char* name) {
    rec.calls.push_back(name);
    for (size_t i = 0; i < rec.playing.size(); ++i) {
      rec.playing[i] = false;
      rec.cellCode[i].clear();
    }
  }
  template <class... Args>
  void Call(const char* name, Args... args) {
    std::string text = std::string(name) + "(";
    // Empty before the first argument and a comma from then on: Call("Stop", 1, 0) logs
    // "Stop(1,0)".
    const char* sep = "";
    ((text += sep + ToText(args), sep = ","), ...);
    rec.calls.push_back(text + ")");
  }
  // Text needs its own overloads, which win over the template for an exact match, because
  // std::to_string takes numbers only.
  static std::string ToText(const std::string& s) { return s; }
  static std::string ToText(const char* s) { return s; }
  template <class T>
  static std::string ToText(T v) {
    return std::to_string(v);
  }
};

class RecordingLivePage : public RecordingCells<IPlayRealPage> {
 public:
  void StopAllCells(int cell) override {
    StopEvery("StopAllCells");
    // Completes the entry StopEvery has just added, giving for example "StopAllCells(2)"; nothing
    // may be logged in between.
    rec.calls.back() += "(" + std::to_string(cell) + ")";
  }
  int Fun_PlayRealStart(const TASK_BEGIN_INFO& r, int cell) override {
    Call("Start", std::string(r.indexCode), cell);
    return rec.startResult;
  }
  // Just logged: the cell keeps its mark and code.
  void Fun_PlayRealStop(int cell, int flag) override { Call("Stop", cell, flag); }
  void Fun_PTZCtrl(const PTZ_CMD_INFO& p, int cell) override { Call("PTZ", p.command, p.action, p.param, p.speed, cell); }
  void ShowPTZPanel(int show) override { Call("PTZPanel", show); }
  void SetCellTalkState(int cell, int a, int b) override { Call("Talk", cell, a, b); }
};

class RecordingPlaybackPage : public RecordingCells<IPlayBackPage> {
 public:
  void StopCell(int cell) override {
    StopEvery("StopCell");
    rec.calls.back() += "(" + std::to_string(cell) + ")";
  }
  int Fun_PlayBackStart(const TASK_BEGIN_INFO& r, int64_t begin, int64_t end, int cell, int mode) override {
    // The same word as on the live page but with the times in between, as in
    // "Start(c1,100,200,0,1)".
    Call("Start", std::string(r.indexCode), begin, end, cell, mode);
    return rec.startResult;
  }
  void Fun_PlayBackStop(int cell, int flag) override { Call("Stop", cell, flag); }
  void SetSpeedByIndex(int cell, int kind, int step) override { Call("Speed", cell, kind, step); }
  void Fun_OnPauseOne(int cell, int type, int step) override { Call("Pause", cell, type, step); }
  void Fun_PlayLocalFileStart(int cell, const std::string& path, const std::string& tag, const std::string& code,
                              const std::string& extra) override {
    // Empty strings still take their place, so the commas keep the arguments apart:
    // "LocalFile(0,/a,,c1,)".
    Call("LocalFile", cell, path, tag, code, extra);
  }
};

class RecordingCameraList : public ICameraListWnd {
 public:
  std::vector<std::string> calls;
  int page = 0;  // 0 live, 1 playback
  void AddCamera(const TASK_BEGIN_INFO& r, int known) override {
    calls.push_back("Add(" + std::string(r.indexCode) + "," + std::to_string(known) + ")");
  }
  void RemoveAll() override { calls.push_back("RemoveAll"); }
  void OnPageChange(int p) override {
    // Kept as well as logged, so that GetCurPage answers with the page the dialog last chose.
    page = p;
    calls.push_back("Page(" + std::to_string(p) + ")");
  }
  int GetCurPage() override { return page; }
  // The range a test gives; the dialog's own settings are not kept.
  void GetPlayTimeRange(int64_t& b, int64_t& e) override {
    b = begin;
    e = end;
  }
  // Both are 0 until a test sets them, which makes the default range empty.
  int64_t begin = 0, end = 0;
  void SetPreviewCycle(int interval, int autoFlag) override {
    calls.push_back("Cycle(" + std::to_string(interval) + "," + std::to_string(autoFlag) + ")");
  }
};

class RecordingPicList : public IPicListWnd {
 public:
  std::vector<std::string> calls;
  void ShowUploadButton(bool show) override { calls.push_back(show ? "Upload(1)" : "Upload(0)"); }
  void Fun_AddSnapInfo(const SNAP_FILE_INFO& f) override { calls.push_back("Snap(" + std::string(f.fileName) + ")"); }
  void AddDownloadItem(const std::string& code, int64_t begin, int64_t end, int row, int kind) override {
    calls.push_back("Download(" + code + "," + std::to_string(begin) + "," + std::to_string(end) + "," +
                    std::to_string(row) + "," + std::to_string(kind) + ")");
  }
};
