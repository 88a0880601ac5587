// The grid window of a page: creates up to 25 play cells on demand, places
// them after the chosen layout, and handles selection, maximising and
// swapping cells by drag and drop. The cells' notifications go on to the
// page (the parent); the page addresses cells by position.
#pragma once

#include <memory>

#include "live/CPlayChildWnd.h"
#include "live/CWndArrangeOper.h"
#include "mfc/CWnd.h"

// Owns the cells in a fixed array and inherits their placing from CWndArrangeOper, which works on
// plain CWnd pointers. The number of cells created and the number of windows in the current layout
// are separate values, so a position inside the one count need not be inside the other. Selection
// is also held twice, as a position here and as a window pointer in the base, and the two have to
// be kept in step.
class CPlayMultiWnd : public CWnd, public CWndArrangeOper {
 public:
  static constexpr UINT kCellId = 4128;

  CPlayMultiWnd();
  ~CPlayMultiWnd() override;

  void SetPlayBack(int flag) { m_nPlayBack = flag; }
  int CreateChildWnd(int count);
  void SetArrangeMode(uint16_t key);
  int GetCreatedCount() const { return m_nCreated; }
  int GetCellCount() const { return GetLayoutWindowCount(); }
  int GetSelectedPos() const { return m_nSelected; }
  int FindIdleCell(int& position, HWND& videoWnd) const;
  int GetPlayWnd(int& position, HWND& videoWnd) const;
  int IsCellFree(int position) const;
  int IsCellPlaying(int position) const;
  void SetCellText(int position, const CString& status);
  void SetCellPlaying(int position, int playing, int clear);
  void SetCellInfo(int position, const TASK_BEGIN_INFO& rec);
  void GetCellInfo(int position, TASK_BEGIN_INFO& out) const;
  void SetCellBarButtons(int position, const int* flags, int count);
  void SetCellBarState(int position, int liveCode, int playbackType, int value);
  // Passes live code 14 and playback type 6 together with the value, so the caller need not know
  // which kind of bar the cell has.
  void SetCellPauseState(int position, int value) { SetCellBarState(position, 14, 6, value); }
  void SetCellRecordState(int position, int value);
  int GetCellRecordState(int position) const;
  int IsCellTalking(int position) const;
  int FindTalkingCell(int excluded) const;
  void SetCellTalkState(int position, int on, int linked);
  void SetInstantProgress(int position, int current, int total);
  void RedrawCell(int position);
  HWND CreateSubPlayWnd(int position);
  void DestroySubPlayWnd(int position);
  void SetAdaptWnd(int fill);
  int SwapCells(int i, int j);
  void ShowCellNumber(int show, int position);
  void SetCellFlag(int position, int value);
  CELL_SELECT_INFO* GetCellState(int position);
  CPlayChildWnd* GetCell(int position) const;
  int GetDragSource() const { return m_nDragSource; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnPaint();
  void OnSelect(WPARAM wParam, int position);
  void OnMaximize(int position);
  void OnDrag(WPARAM down);
  int Swap(int i, int j);
  void PostToPage(UINT message, WPARAM wParam, LPARAM lParam) const;
  void Repaint();

  // Slots are null until a cell is created. These members are destroyed before the CWndArrangeOper
  // base, so cell pointers still stored there must not be followed in its destructor.
  std::unique_ptr<CPlayChildWnd> m_cells[25];
  int m_nCreated = 0;
  // Starts at position 0, while the base's selected window starts as null: before a selection is
  // made, this number does not prove that a cell exists.
  int m_nSelected = 0;
  int m_nPlayBack = 0;
  int m_nFill = 1;
  int m_nDragSource = 0;
};
