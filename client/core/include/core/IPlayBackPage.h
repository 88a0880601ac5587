// The playback page as the main dialog calls it.
#pragma once

#include <cstdint>
#include <string>

#include "core/IPlayPage.h"

class IPlayBackPage : public IPlayPage {
 public:
  virtual void StopCell(int /*cell*/) {}
  // 1 when the start went out to the worker, 0 when the page refused it.
  virtual int Fun_PlayBackStart(const TASK_BEGIN_INFO& /*record*/, int64_t /*begin*/, int64_t /*end*/,
                                int /*cell*/, int /*cellMode*/) {
    return 0;
  }
  virtual void Fun_PlayBackStop(int /*cell*/, int /*flag*/) {}
  // 1 with the cell's time-bar track range, 0 when it has none.
  virtual int GetCellTrackRange(int /*cell*/, int64_t& /*begin*/, int64_t& /*end*/) { return 0; }
  virtual void SetSpeedByIndex(int /*cell*/, int /*kind*/, int /*speedStep*/) {}
  virtual void Fun_OnPauseOne(int /*cell*/, int /*type*/, int /*speedStep*/) {}
  virtual void Fun_PlayLocalFileStart(int /*cell*/, const std::string& /*path*/, const std::string& /*decoderTag*/,
                                      const std::string& /*indexCode*/, const std::string& /*extra*/) {}
};
