// What a play cell of the playback page needs of its control bar. The bar
// itself belongs to the playback page's module, which registers a maker.
#pragma once

#include <functional>
#include <memory>

#include "mfc/CWnd.h"

class IPlayBackCtrlBar {
 public:
  virtual ~IPlayBackCtrlBar() = default;
  // Creates the bar window ("CtrlPlayWnd") as a child of the cell.
  virtual BOOL CreateBar(CWnd* parent, UINT id) = 0;
  virtual CWnd* Wnd() = 0;
  virtual void SetButtonStates(const int* flags, int count) = 0;
  // Type 6 pause, 10 clears the record, zoom and pause toggles.
  virtual void SetButtonState(int type, int value) = 0;
  virtual void SetRecordState(int value) = 0;
  virtual int GetRecordState() const = 0;

  using Maker = std::function<std::unique_ptr<IPlayBackCtrlBar>()>;
  static void SetMaker(Maker maker);
  static std::unique_ptr<IPlayBackCtrlBar> Make();
};
