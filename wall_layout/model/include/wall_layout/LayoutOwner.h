// What the layout model needs of the window that owns it: somewhere to send
// and post its messages, and whether that window has joined the
// process-wide cycle plan. The layout window implements it with its own
// window handle; tests implement it with a recorder.
#pragma once

#include "winapi/wintypes.h"

class LayoutOwner {
 public:
  virtual ~LayoutOwner() = default;

  // Handled before the call returns; the reply is the handler's result.
  virtual LRESULT SendToWindow(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  // Queued; handled after the current operation has finished.
  virtual void PostToWindow(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual bool IsJoinedToCyclePlan() const = 0;
};
