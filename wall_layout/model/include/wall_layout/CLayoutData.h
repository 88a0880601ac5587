// The model behind one layout window: a video wall as a grid of rows x cols
// cells that can be merged into areas, joined into joint (spliced) windows,
// split into sub-cells, selected, numbered for cycle plans and undone.
//
// It holds no window and draws nothing. Everything it has to tell its
// layout window goes through the LayoutOwner it is given; before an owner
// is set it changes its data and tells nobody. Single-threaded: every call
// runs on the thread of the layout window.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "wall_layout/CyclePlanEntry.h"
#include "wall_layout/CyclePlanInfo.h"
#include "wall_layout/LayoutArea.h"
#include "wall_layout/LayoutDragInfo.h"
#include "wall_layout/LayoutInfo.h"
#include "wall_layout/LayoutRect.h"
#include "wall_layout/LayoutSplitData.h"
#include "wall_layout/LayoutWndInfo.h"
#include "winapi/wintypes.h"

class CruiseCellAccess;
class LayoutOwner;

class CLayoutData {
 public:
  using WindowMap = std::map<int, LayoutArea>;
  using SplitMap = std::map<int, LayoutSplitData>;
  using JointMap = std::map<int, std::vector<LayoutArea>>;
  using PlanList = std::list<CyclePlanEntry>;

  enum OperMode { kSwapMode = 0, kEditMode = 1, kViewMode = 2 };

  // Grid ids and sub-cell ids (window * 1000 + 1000 + k) share one number
  // space, so a grid never has more cells than ids below 1000.
  static constexpr int kMaxCells = 1000;

  CLayoutData() = default;
  virtual ~CLayoutData() = default;
  CLayoutData(const CLayoutData&) = delete;
  CLayoutData& operator=(const CLayoutData&) = delete;

  void SetOwner(LayoutOwner* owner) { m_owner = owner; }
  LayoutOwner* GetOwner() const { return m_owner; }

  // --- size and grid ---
  bool SetSize(int width, int height);
  void GetSize(int& width, int& height) const;
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetCellWidth() const { return m_cellWidth; }
  int GetCellHeight() const { return m_cellHeight; }
  bool SetGrid(int rows, int cols);
  void GetGrid(int& rows, int& cols) const;

  // --- splits and joints ---
  bool PreSplit();
  bool IsPreSplit() const { return m_preSplit; }
  // How a drawn floating window is measured: by default against an eighth
  // of a cell, the owner told when it is too small; the earlier build
  // measures against an eighth of the whole layout and drops it silently.
  void SetDrawNewWndRule(bool eighthOfLayout, bool reportTooSmall) {
    m_drawEighthOfLayout = eighthOfLayout;
    m_drawReportsTooSmall = reportTooSmall;
  }
  bool SplitWnd(int wnd, int rows, int cols);
  bool IsSpliceWnd(int wnd) const;
  bool GetSpliceWnd(int wnd, std::vector<int>& ids) const;
  bool GetMergeWnd(int wnd, std::vector<int>& ids) const;
  static int GetParentID(int id);
  bool GetSplitInfo(int wnd, LayoutSplitInfo& info) const;

  // --- window records (a window id, or a sub-cell id of a split window) ---
  bool SetWndState(int wnd, int state, int alarm);
  bool GetWndState(int wnd, int& state, int& alarm) const;
  bool SetWndText(int wnd, const std::string& first, const std::string& second);
  bool SetWndName(int wnd, const std::string& name);
  bool SetWndAlarmKeywords(int wnd, const std::string& keywords);
  bool GetWndAlarmKeywords(int wnd, std::string& keywords) const;
  bool BindWndID(int wnd, int bindId);
  bool GetWndBindID(int wnd, int& bindId) const;
  bool BindAreaID(int wnd, int areaId);
  bool GetWndAreaID(int wnd, int& areaId) const;
  bool FindByBindID(int bindId, int& id) const;

  // --- lookups and hit tests ---
  LayoutWndInfo ToPixels(const LayoutWndInfo& info) const;
  LayoutRect PixelRect(const LayoutWndInfo& info) const;
  const LayoutWndInfo* FindWnd(int id) const;
  const LayoutWndInfo* FindWndOrSub(int id) const;
  const LayoutArea* WndAt(int x, int y) const;
  const LayoutWndInfo* RecordAt(int x, int y) const;
  int IdAt(int x, int y) const;
  bool GetWndRect(int id, RECT& rect) const;
  bool GetWndPosForFloat(int wnd, int sub, LayoutRect& rect) const;

  // --- whole layouts, selection, index conversions ---
  bool SetLayout(const LayoutInfo& info);
  bool GetLayout(LayoutInfo& info) const;
  void SetCurSel(int id) { m_selection.assign(1, id); }
  const std::vector<int>& GetSelection() const { return m_selection; }
  void ClearSelection() { m_selection.clear(); }
  int ConvertToLogicIndex(int cell) const;
  int ConvertToRealIndex(int ordinal) const;

  // --- cycle plans ---
  bool SetCyclePlan(const CyclePlanInfo& info);
  bool GetCyclePlan(CyclePlanInfo& info) const;
  void SetPreviewList(const PlanList& list) { m_previewList = list; }
  void GetPreviewList(PlanList& list) const { list = m_previewList; }
  // The joined list once the owner has joined the process-wide plan.
  const PlanList& GetActivePlanList() const;
  int AddPlanEntry(const CyclePlanEntry& entry);
  void RemovePlanEntry(int window, int sub);
  int GetPlanNumber(int window, int sub) const;
  void ShiftPlanNumbers(int n);

  // --- editing ---
  void SetOperMode(int mode);
  int GetOperMode() const { return m_operMode; }
  bool SetCycleDisplay(bool on);
  int GetCycleDisplay() const { return m_cycleDisplay; }
  bool IsCycleEditing() const { return m_operMode == kViewMode && m_cycleDisplay != 0; }
  bool IsNewWndArmed() const { return m_newWndArmed != 0; }
  bool SwapWnd(int a, int b);
  bool SwapWithCruise(int id, CruiseCellAccess* cruise, int cell);
  const LayoutArea& GetCandidateArea() const { return m_candidate; }
  bool HasCandidateArea() const { return m_areaFlag; }
  bool IsMergeble(int* rows = nullptr, int* cols = nullptr) const;
  bool IsSelUnMergeble() const;
  bool IsUnMergeble(int wnd) const;
  bool MergeArea();
  bool UnMergeArea();
  bool UnMergeAreaByID(int id);
  bool OpenWnd();
  void Undo();
  size_t GetUndoCount() const { return m_undo.size(); }
  void OnDrag(const LayoutDragInfo& drag);

  // Read access for painting.
  const WindowMap& GetWindows() const { return m_windows; }
  const SplitMap& GetSplits() const { return m_splits; }
  const JointMap& GetJoints() const { return m_joints; }

 private:
  // What one undo step restores. Splits and joints go with the windows so
  // that undoing a merge leaves no joint entry behind and brings back the
  // splits the merge removed.
  struct Snapshot {
    WindowMap windows;
    SplitMap splits;
    JointMap joints;
  };

  LayoutWndInfo* FindRecord(int id);
  const LayoutSplitData* FindSplitOf(int subId) const;
  LayoutRect SubCellPixels(const LayoutSplitData& split, const LayoutWndInfo& cell,
                           const LayoutRect& window) const;
  const LayoutWndInfo* SubCellAt(const LayoutArea& area, int x, int y) const;
  void RequestResizeIfUneven();
  void CreateGridAreas();
  void ApplyMergeGroup(const std::vector<int32_t>& group);
  void ApplyJoint(const LayoutJointInfo& joint);
  void DissolveArea(int id);
  void PushSnapshot();
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam);
  void Post(UINT msg, WPARAM wParam, LPARAM lParam);
  bool IsJoined() const;
  PlanList& ActivePlanList();
  int RemoveFromActiveList(int window, int sub);

  void SelectAt(int x, int y);
  void SelectSubCell(int x, int y);
  void SelectByRect(const LayoutRect& band);
  void DrawNewWnd(const LayoutDragInfo& drag);
  void ToggleCycleWnd(int x, int y);

  LayoutOwner* m_owner = nullptr;
  bool m_preSplit = false;
  bool m_drawEighthOfLayout = false;
  bool m_drawReportsTooSmall = true;
  int m_width = 800;
  int m_height = 800;
  int m_rows = 1;
  int m_cols = 1;
  int m_cellWidth = 800;
  int m_cellHeight = 800;
  int m_operMode = kSwapMode;
  int m_newWndArmed = 0;
  int m_cycleDisplay = 0;
  std::list<Snapshot> m_undo;
  WindowMap m_windows;
  SplitMap m_splits;
  JointMap m_joints;
  std::vector<int> m_selection;
  PlanList m_localPlan;
  PlanList m_joinedPlan;
  PlanList m_previewList;
  std::string m_planName;
  int m_planValue = -1;
  bool m_areaFlag = false;
  LayoutArea m_candidate;
};
