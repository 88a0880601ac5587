// The accessors of one cruise-window cell that a swap with a grid window
// goes through. The cruise window implements them; its state setter also
// tells the cruise window that the state changed.
#pragma once

#include <string>

class CruiseCellAccess {
 public:
  virtual ~CruiseCellAccess() = default;

  virtual int GetBindId(int cell) const = 0;
  virtual void SetBindId(int cell, int bindId) = 0;
  virtual int GetState(int cell) const = 0;
  virtual int GetAlarm(int cell) const = 0;
  virtual void SetState(int cell, int state, int alarm) = 0;
  virtual std::wstring GetFirstText(int cell) const = 0;
  virtual void SetFirstText(int cell, const std::wstring& text) = 0;
};
