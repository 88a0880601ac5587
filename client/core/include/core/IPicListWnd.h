// The picture list as the main dialog calls it.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/WorkResultInfo.h"
#include "winapi/wintypes.h"

class IPicListWnd {
 public:
  virtual ~IPicListWnd() = default;
  // Makes the list's window as a hidden child of `parent`; the default makes
  // none and answers 0.
  virtual HWND CreateList(HWND /*parent*/) { return 0; }
  virtual void DestroyList() {}
  virtual void ShowUploadButton(bool /*show*/) {}
  virtual void Fun_AddSnapInfo(const SNAP_FILE_INFO& /*file*/) {}
  virtual void AddDownloadItem(const std::string& /*indexCode*/, int64_t /*begin*/, int64_t /*end*/, int /*row*/,
                               int /*kind*/) {}
};
