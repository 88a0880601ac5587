// The child window that shows one layout of a video wall and lets the user
// work on it with the mouse. It owns the model and its painter, hosts the
// cruise windows laid over the grid and tells its owner (the parent given
// at creation) everything the user does, as window messages.
#pragma once

#include <map>
#include <vector>

#include "Ambrevo.h"
#include "CLayoutRender.h"
#include "CLayoutWndBase.h"
#include "CTipWnd.h"
#include "CruiseIdPool.h"
#include "wall_layout/CLayoutData.h"
#include "wall_layout/LayoutOwner.h"

class CCruiseWnd;
class CToolbar;

class CLayoutWnd : public CLayoutWndBase, public LayoutOwner {
 public:
  using CruiseMap = std::map<int, std::vector<CCruiseWnd*>>;

  CLayoutWnd();
  ~CLayoutWnd() override;

  LPCSTR GetWindowClassName() const override { return "CLayoutWnd"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool Create(HWND parent, const RECT* rect) override;
  CLayoutWnd* GetLayoutWnd() override { return this; }
  void Refresh() override { Invalidate(); }
  bool SetWndPos(int x, int y, int width, int height) override;
  bool GetWndPos(int* x, int* y, int* width, int* height) override;

  LRESULT SendToWindow(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostToWindow(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool IsJoinedToCyclePlan() const override;

  // The live layout window of this process behind a window handle.
  static CLayoutWnd* FromHwnd(HWND hwnd);

  CLayoutRender& GetRender() { return m_render; }
  CLayoutData& GetModel() { return m_model; }
  const CLayoutData& GetModel() const { return m_model; }
  LayoutShowFlags& ShowFlags() { return m_show; }
  // Set by the frame that hosts this window.
  void SetHosted(bool on) { m_hosted = on; }
  int m_alarmMode = 0;
  HWND m_visibleArea = 0;
  int m_swap[4] = {-1, -1, -1, -1};

  // --- operations with logic of their own ---
  bool SetGrid(int rows, int cols);
  void SetOperMode(int mode);
  bool MergeOp(int which, int id);
  bool SetWndState(int wnd, int state, int alarm);
  bool CyclePlan(bool on);
  bool SetCurSelWnd(int wnd, int cell);
  void ClearSelection();
  bool GetSpliceWndPos(LayoutWndInfo& out) const;
  bool GetWndByPos(int x, int y, int& wnd, int& cell) const;
  bool GetWndByBindID(int& wnd, int& cell, int id) const;
  bool SwapWnd(int key1, int cell1, int key2, int cell2);
  bool SetCyclePlan(const CyclePlanInfo& plan);
  void ShiftPlan(int n);

  // --- play toolbars of grid windows ---
  CToolbar* FindToolbar(int wnd) const;

  // --- cruise windows ---
  CCruiseWnd* FindCruise(int key, int cell) const;
  CCruiseWnd* FindCruiseAnyKey(int cell) const;
  bool SetCruiseWndList(int key, const CruiseWndList& list);
  bool AddCruiseWnd(int key, const CruiseWndInfo& info);
  bool SetAllCruiseWnd(const CruiseWndMap& all);
  bool GetCruiseWndList(int key, CruiseWndList& out) const;
  void GetAllCruiseWnd(CruiseWndMap& out) const;
  bool SetCruiseWndSplit(int key, int cell, const CruiseWndInfo& info);
  bool GetCruiseWndSplit(int key, int cell, CruiseWndInfo& out) const;
  void SelectCruise(CCruiseWnd* wnd);
  void DestroyAllCruise();

 private:
  bool ParentRect(int key, RECT& out) const;
  static bool IsValidEntry(const CruiseWndInfo& info);
  CCruiseWnd* MakeCruise(int key, const CruiseWndInfo& info);
  int TakeCruiseIndex(const CruiseWndInfo& info);
  void DestroyCruise(CCruiseWnd* wnd);
  void DestroyKey(int key);
  void CruiseReset();
  void Notify(UINT msg, int first, int second);
  LRESULT SendNotify(UINT msg, int first, int second);
  // Posts the merge state in edit mode and answers which it was (0: none).
  UINT NotifyMergeState();
  void RunSpliceDialog();
  void ClampPoint(int& x, int& y) const;
  void RenumberCruiseCells();

  void OnLButtonDown(int x, int y);
  void OnLButtonUp(int x, int y);
  void OnRButtonUp(int x, int y);
  void OnDblClk(int x, int y);
  void OnMouseMove(int x, int y);
  void EndSwap();
  void OnSize(WPARAM type, int width, int height);
  void OnStateChanged(int wnd, int state);
  void OnHover();
  void OnLeave();
  void UpdateStateTip(int x, int y);
  void UpdateTextTip(int x, int y);
  void OnToolbarClick(CToolbar* toolbar);
  void DestroyToolbars();
  void Paint();
  bool OpenDrawnCruise(int key, const RECT* drawn);
  void OnCruiseClose(CCruiseWnd* wnd);
  LRESULT OnCruiseMoved(CCruiseWnd* wnd, LPARAM lParam);
  bool HandleHostMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& own);
  // The cruise cell under a screen point, or -1.
  static int CruiseCellAt(const CCruiseWnd& c, int x, int y);
  static int ReportedCell(const CCruiseWnd* wnd, const LayoutNotifyRecord* record);
  // The swap target under a screen point: the first cruise cell there, or
  // the grid window or sub-cell. False when it is disabled.
  bool SwapTargetAt(POINT cursor, int& target, int& targetCell) const;
  void RelayCruise(UINT msg, CCruiseWnd* wnd, LayoutNotifyRecord* record);
  void OnCruiseClick(CCruiseWnd* wnd, LayoutNotifyRecord* record);
  void OnCruiseSwap(CCruiseWnd* wnd, LayoutNotifyRecord* record);

  const CCruiseWnd* m_top = nullptr;
  CTipWnd m_stateTip;
  CTipWnd m_textTip;
  CLayoutRender m_render;
  CLayoutData m_model;
  CruiseMap m_cruise;
  std::map<int, CToolbar*> m_toolbars;
  CruiseIdPool m_pool;
  LayoutShowFlags m_show;
  POINT m_dragStart{0, 0};
  POINT m_dragNow{0, 0};
  bool m_dragging = false;
  HCURSOR m_cross = 0;
  HWND m_owner = 0;
  bool m_suppressSelection = false;
  bool m_hosted = false;
};
