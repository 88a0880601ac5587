// The camera list as the main dialog calls it.
#pragma once

#include <cstdint>
#include <string>

#include "core/TaskBeginInfo.h"
#include "winapi/wintypes.h"

class ICameraListWnd {
 public:
  virtual ~ICameraListWnd() = default;
  // Makes the list's window as a hidden child of `parent`; the default makes
  // none and answers 0.
  virtual HWND CreateList(HWND /*parent*/) { return 0; }
  virtual void DestroyList() {}
  // known 1: the camera was in the store already.
  virtual void AddCamera(const TASK_BEGIN_INFO& /*record*/, int /*known*/) {}
  virtual void RemoveAll() {}
  virtual void SetPlayTimeRange(int64_t /*begin*/, int64_t /*end*/) {}
  virtual void GetPlayTimeRange(int64_t& begin, int64_t& end) { begin = end = 0; }
  // The page the list serves, counted as the main dialog's current page:
  // 0 the live page, 1 the playback page.
  virtual void OnPageChange(int /*page*/) {}
  virtual int GetCurPage() { return 0; }
  virtual void SetPreviewCycle(int /*interval*/, int /*autoFlag*/) {}
  virtual void SelectCamera(const std::string& /*indexCode*/) {}
};
