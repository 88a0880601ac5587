// The live page as the main dialog calls it.
#pragma once

#include "core/IPlayPage.h"
#include "protocol/PtzCtrlParam.h"

class IPlayRealPage : public IPlayPage {
 public:
  virtual void StopAllCells(int /*cell*/) {}
  // 1 when the start went out to the worker, 0 when the page refused it.
  virtual int Fun_PlayRealStart(const TASK_BEGIN_INFO& /*record*/, int /*cell*/) { return 0; }
  virtual void Fun_PlayRealStop(int /*cell*/, int /*flag*/) {}
  virtual void Fun_PTZCtrl(const PTZ_CMD_INFO& /*ptz*/, int /*cell*/) {}
  virtual void ShowPTZPanel(int /*show*/) {}
  virtual void SetCellTalkState(int /*cell*/, int /*state*/, int /*extra*/) {}
};
