// Places the cell windows of a play grid after one of the 17 layouts, keeps
// the selected cell and the single-cell state, and draws the cells' frames.
#pragma once

#include <cstdint>

#include "live/CWndLayoutTable.h"
#include "mfc/CWnd.h"

// Works on window pointers that it does not own: a layout key and an area decide where the
// registered cells go, and single-cell mode is tracked beside them. Copying is disabled because a
// copy would share the same pens and cell pointers.
class CWndArrangeOper {
 public:
  CWndArrangeOper();
  virtual ~CWndArrangeOper();
  CWndArrangeOper(const CWndArrangeOper&) = delete;
  CWndArrangeOper& operator=(const CWndArrangeOper&) = delete;

  int SetCellWnd(CWnd* wnd, int position);
  void ClearCellWnds();
  int FindCellWnd(const CWnd* wnd) const;
  int GetCellWndCount() const;
  int IsValidCell(int position) const;
  int SetSelectedWnd(CWnd* wnd);
  CWnd* GetSelectedWnd() const { return m_pSelected; }
  int SetLayout(uint16_t key);
  uint16_t GetLayoutKey() const { return m_nLayoutKey; }
  int GetLayoutWindowCount() const { return m_table.GetWindowCount(m_nLayoutKey); }
  int Relayout();
  void SetArea(int left, int top, int right, int bottom);
  int ToggleSingle();
  void RestoreSingle();
  int IsSingle() const { return m_table.IsSingle(); }
  void DrawFrames(HDC hdc);
  // Expects screen coordinates, so a client position from a mouse message has to be converted
  // first.
  int HitTest(POINT screenPt) const;
  int SwapCellWnds(int i, int j);
  int GetSinglePosition() const { return m_nSinglePos; }
  const CWndLayoutTable& GetTable() const { return m_table; }

 private:
  void Place(CWnd* wnd, int window);
  void Show(CWnd* wnd, bool show);
  RECT FrameRect(CWnd* wnd, HWND grid) const;

  CWndLayoutTable m_table;
  uint16_t m_nLayoutKey = 0;
  CWnd* m_pSelected = nullptr;
  // Indexed by cell position, with null for an empty slot; a window must be taken out before it is
  // destroyed.
  CWnd* m_cells[25] = {};
  HPEN m_framePen = 0;
  HPEN m_focusPen = 0;
  RECT m_rawArea{0, 0, 0, 0};
  // -1 means that no position is recorded, so it must not be used as an index unchecked.
  int m_nSinglePos = -1;
};
