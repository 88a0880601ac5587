// A floating (cruise) window over the layout: over the whole wall (key -1)
// or inside one joint window (key = its head id). It holds up to 25 cells
// with their own bindings, states and texts, paints itself and reports the
// user's presses to its layout window, which turns them into owner
// notifications.
#pragma once

#include <array>
#include <map>
#include <string>

#include "Ambrevo.h"
#include "CTipWnd.h"
#include "CruiseCell.h"
#include "grisholt/CWndBase.h"
#include "wall_layout/CruiseCellAccess.h"

class CLayoutWnd;
namespace Gdiplus {
class Graphics;
}
class CToolbar;

class CCruiseWnd : public CWndBase, public CruiseCellAccess {
 public:
  CCruiseWnd() = default;
  ~CCruiseWnd() override;

  LPCSTR GetWindowClassName() const override { return "CCruiseWnd"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool Create(CLayoutWnd* layout, int key, const RECT& initial, const RECT& area);
  int GetKey() const { return m_key; }

  // A split the window cannot hold (rows or cols below 1, more than 25
  // cells or a count of 0 or above rows x cols) is refused.
  static bool IsValidSplit(int count, int rows, int cols);
  bool ResetSplit(int count, int rows, int cols);
  int GetCellCount() const { return m_cellCount; }
  int GetRows() const { return m_rows; }
  int GetCols() const { return m_cols; }
  void SetCellId(int pos, int id);
  int GetCellId(int pos) const;
  bool HasCell(int id) const { return Find(id) != nullptr; }

  int GetBindId(int cell) const override;
  void SetBindId(int cell, int bindId) override;
  int FindCellByBindId(int bindId) const;
  void SetAreaId(int cell, int areaId);
  int GetAreaId(int cell) const;
  void SetCycleNumber(int cell, int number);
  int GetCycleNumber(int cell) const;
  void SetAllCycleNumbers(int number);
  void SetState(int cell, int state, int alarm) override;
  int GetState(int cell) const override;
  int GetAlarm(int cell) const override;
  void SetAlarmKeywords(int cell, const std::string& keywords);
  std::string GetAlarmKeywords(int cell) const;
  void SetTexts(int cell, const std::string& first, const std::string& second);
  std::wstring GetFirstText(int cell) const override;
  void SetFirstText(int cell, const std::wstring& text) override;
  void SetName(int cell, const std::string& name);
  void SelectCell(int cell);
  // The play toolbar of a cell, or null.
  RECT ToolbarBase(const CruiseCell& c) const;
  CToolbar* FindToolbar(int cell) const;
  bool SetPlayState(int cell, bool playing);
  bool SetPlaySpeed(int cell, int speed);
  bool GetPlaySpeed(int cell, int& speed) const;
  bool SwapCellWith(int cell, CCruiseWnd* other, int otherCell);

  void SetContainerId(int id) { m_containerId = id; }
  int GetContainerId() const { return m_containerId; }

  void SetAreaRect(const RECT& area) { m_area = area; }
  void SetRelativeRect(const CruiseWndPos& pos) { m_relative = pos; }
  const CruiseWndPos& GetRelativeRect() const { return m_relative; }
  void ApplyRelativeRect();
  bool GetDragRelativeRect(CruiseWndPos& out) const;
  bool GetDragRect(RECT& out) const;
  void SnapDragRect(int rows, int cols, bool keepSize);
  int CellAtScreenPoint(int x, int y) const;
  void BringToTop();
  static int GetDragSourceCell();

  void SetEditable(bool on) { m_editable = on; }
  void SetSelected(bool on);
#ifdef LAYOUT_EARLIER_BUILD
  // The earlier window carries no merge mode: a press on its body is never
  // handed on to the layout window.
  void SetMergeMode(bool) {}
#else
  void SetMergeMode(bool on) { m_mergeMode = on; }
#endif
  bool IsSelected() const { return m_selected; }
#ifdef LAYOUT_EARLIER_BUILD
  // The earlier window's one index (its only cell).
  int GetIndex() const { return m_cells[0].id; }
  // Whether a screen point lies strictly inside the window rectangle.
  bool ContainsScreenPoint(int x, int y) const;
#endif

  // Frame hit codes of a client point: 0 body, 1..8 the edges and corners
  // (left, right, top, bottom, top-left, top-right, bottom-left,
  // bottom-right), 9 the caption, 10 the close box.
  int HitFrame(int x, int y) const;
  // The frame's border and the caption's height, from the window's top.
  static constexpr int kFrameBorder = 4;
  static constexpr int kCaptionHeight = 28;

 private:
  CruiseCell* Find(int id);
  const CruiseCell* Find(int id) const;
  void LayoutCells();
  void UpdateRelativeRect();
  void Paint();
  void PaintWhole(Gdiplus::Graphics& g, const RECT& client);
  void PaintCells(Gdiplus::Graphics& g, const RECT& client);
  void OnLButtonDown(int x, int y);
  void OnMouseMove(int x, int y);
  void OnLButtonUp(int x, int y);
#ifdef LAYOUT_EARLIER_BUILD
  void OnLButtonUpEarlier(int x, int y);
  void FinishDragEarlier();
  // The selected flag of a release or toolbar press: on in swap mode and
  // in view mode without the cycle-plan display.
  void SelectOnRelease();
  void OnRightOrDoubleEarlier(UINT message);
#endif
  void OnLeave();
  void TrackTo(int x, int y);
  bool IgnoresInput(UINT message) const;
  // Whether the last press lay inside the body, clear of frame and caption.
  bool PressedInBody() const;
  void ShiftDragRectIntoArea();
  void FinishDrag(int x, int y);
  int CellAtClient(int x, int y) const;
  void PostCell(UINT message, int cell);
  RECT WindowRectInLayout() const;
  void UpdateCursor(int hit);
  void UpdateTips(int x, int y);
  void OnCellStateChanged(int cell, int state);
  void OnHover();
  void OnToolbarClick();
  void DestroyToolbars();

  CTipWnd m_iconTip;
  CTipWnd m_textTip;
  CLayoutWnd* m_layout = nullptr;
  HWND m_layoutHwnd = 0;
  int m_key = -1;
  int m_cellCount = 1;
  int m_rows = 1;
  int m_cols = 1;
  int m_selectedCell = -1;
  int m_lastHit = -1;
  int m_containerId = -1;
  std::array<CruiseCell, kCruiseMaxCells> m_cells;
  std::map<int, CToolbar*> m_toolbars;
  RECT m_area{0, 0, 0, 0};
  RECT m_drag{0, 0, 0, 0};
  CruiseWndPos m_relative;
  bool m_editable = true;
  bool m_selected = false;
#ifndef LAYOUT_EARLIER_BUILD
  bool m_mergeMode = false;
#endif
  POINT m_press{0, 0};
  POINT m_last{0, 0};  // the last mouse-move position of a press
  bool m_pressed = false;
  bool m_moving = false;
  bool m_resizing = false;
  int m_resizeCode = -1;
};
