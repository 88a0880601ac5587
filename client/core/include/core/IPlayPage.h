// What the main dialog asks of a play page (the live page and the playback
// page share these calls). A page plugs into the dialog by deriving from
// IPlayRealPage or IPlayBackPage; the calls it does not override do nothing,
// so the dialog runs with a page that has no cells yet.
#pragma once

#include <string>

#include "protocol/ClipRecordParam.h"
#include "protocol/SnapshotParam.h"
#include "core/TaskBeginInfo.h"
#include "winapi/wintypes.h"

class IPlayPage {
 public:
  virtual ~IPlayPage() = default;

  // Makes the page's window as a child of `parent` (hidden, at 0,0,10,10)
  // and returns it; the default is an empty child window named `name`.
  virtual HWND CreatePage(HWND parent, UINT id, const char* name);
  virtual void DestroyPage();
  HWND GetPageWnd() const { return m_hPageWnd; }

  virtual void StopAll() {}
  // Clears the cell selection and restores the grid from a maximised cell.
  virtual void ClearSelection() {}
  // The first idle cell (in the one-cell layout only the shown cell), or -1.
  virtual int FindIdleCell() { return -1; }
  // The selected cell (in the one-cell layout the shown cell), or -1.
  virtual int GetSelectedCell() { return -1; }
  // The cell a request for `cell` goes to: -1 means the selected cell.
  virtual int GetPlayWnd(int cell) { return cell < 0 ? GetSelectedCell() : cell; }
  virtual void ShowWndNum(int /*cell*/, bool /*show*/) {}
  virtual void SetCellTaskInfo(int /*cell*/, const TASK_BEGIN_INFO& /*record*/) {}
  virtual void SetCellStatusText(int /*cell*/, const std::string& /*text*/) {}
  virtual void SetCellPlaying(int /*cell*/, bool /*playing*/) {}
  // 1 with a copy of the cell's record, 0 when the cell shows none.
  virtual int GetCellTaskInfo(int /*cell*/, TASK_BEGIN_INFO& /*out*/) { return 0; }
  virtual void Fun_OnSnapBtnClick(const SNAPSHOT_PARAM& /*snapshot*/) {}
  virtual void Fun_OnRecordBtnClick(const CLIP_RECORD_PARAM& /*clip*/) {}
  virtual void ProcHotKey(int /*action*/, int /*released*/) {}
  // The worker of `processKey` ended: the cells it drew no longer show its
  // last pictures but why they stopped.
  virtual void OnWorkerEnded(int /*processKey*/) {}

 protected:
  HWND m_hPageWnd = 0;
};
