// The exports on handles, grid windows, modes and cycle plans. Every one
// answers its failure value at once for a null handle.
#include "Ambrevo.h"
#include "CToolbar.h"
#include "GlobalCyclePlan.h"
#include "LayoutHandles.h"
#include "winapi/exports.h"

#ifdef LAYOUT_EARLIER_BUILD
#include "LayoutRecords.h"
#include "SquareSplit.h"
#endif

#define LAYOUT_WND(h, fail)                     \
  CLayoutWnd* w = LayoutHandles::Wnd(h);        \
  if (w == nullptr) return fail;                \
  CLayoutData& m = w->GetModel();               \
  (void)m

AMBREVO_API LayoutHandle Layout_CreateHandle(HWND parent, bool framed, const RECT* rect) {
  return LayoutHandles::Create(parent, framed, rect);
}
AMBREVO_API void Layout_DestroyHandle(LayoutHandle* handle) { LayoutHandles::Destroy(handle); }
AMBREVO_API HWND Layout_GetHwnd(LayoutHandle h) { return h ? LayoutHandles::Base(h)->GetHWND() : 0; }
AMBREVO_API HWND Layout_GetLayoutWnd(LayoutHandle h) {
  LAYOUT_WND(h, 0);
  return w->GetHWND();
}

AMBREVO_API bool Layout_PreSplitWnd(LayoutHandle h) {
  LAYOUT_WND(h, false);
  return m.PreSplit();
}
#ifdef LAYOUT_EARLIER_BUILD
AMBREVO_API bool Layout_SplitWnd(LayoutHandle h, int wnd, int n) {
  LAYOUT_WND(h, false);
  const bool ok = SquareSplit::Apply(m, wnd, n);
#else
AMBREVO_API bool Layout_SplitWnd(LayoutHandle h, int wnd, int rows, int cols) {
  LAYOUT_WND(h, false);
  const bool ok = m.SplitWnd(wnd, rows, cols);
#endif
  w->Invalidate();
  return ok;
}
AMBREVO_API bool Layout_IsSpliceWnd(LayoutHandle h, int wnd) {
  LAYOUT_WND(h, false);
  return m.IsSpliceWnd(wnd);
}
AMBREVO_API bool Layout_GetSpliceWnd(LayoutHandle h, int wnd, std::vector<int>* out) {
  LAYOUT_WND(h, false);
  return out && m.GetSpliceWnd(wnd, *out);
}
#ifndef LAYOUT_EARLIER_BUILD
AMBREVO_API bool Layout_GetSpliceWndPos(LayoutHandle h, LayoutWndInfo* out) {
  LAYOUT_WND(h, false);
  return out && w->GetSpliceWndPos(*out);
}
#endif
AMBREVO_API bool Layout_GetMergeWnd(LayoutHandle h, int wnd, std::vector<int>* out) {
  LAYOUT_WND(h, false);
  return out && m.GetMergeWnd(wnd, *out);
}
AMBREVO_API bool Layout_GetParentID(LayoutHandle h, int id, int* parent) {
  LAYOUT_WND(h, false);
  if (parent) *parent = CLayoutData::GetParentID(id);
  return true;
}
#ifdef LAYOUT_EARLIER_BUILD
AMBREVO_API bool Layout_SetLayout(LayoutHandle h, const earlier::LayoutInfo* info) {
  LAYOUT_WND(h, false);
  if (info == nullptr) return false;
  const bool ok = m.SetLayout(LayoutRecords::ToEngine(*info));
  w->Invalidate();
  return ok;
}
AMBREVO_API bool Layout_GetLayout(LayoutHandle h, earlier::LayoutInfo* info) {
  LAYOUT_WND(h, false);
  LayoutInfo layout;
  if (info == nullptr || !m.GetLayout(layout)) return false;
  *info = LayoutRecords::FromEngine(layout);
  return true;
}
AMBREVO_API bool Layout_GetSplitInfo(LayoutHandle h, int wnd, earlier::LayoutSplitInfo* out) {
  LAYOUT_WND(h, false);
  LayoutSplitInfo split;
  if (out == nullptr || !m.GetSplitInfo(wnd, split)) return false;
  LayoutRecords::AppendSplit(split, *out);
  return true;
}
#else
AMBREVO_API bool Layout_SetLayout(LayoutHandle h, const LayoutInfo* info) {
  LAYOUT_WND(h, false);
  if (info == nullptr) return false;
  const bool ok = m.SetLayout(*info);
  w->Invalidate();
  return ok;
}
AMBREVO_API bool Layout_GetLayout(LayoutHandle h, LayoutInfo* info) {
  LAYOUT_WND(h, false);
  return info && m.GetLayout(*info);
}
AMBREVO_API bool Layout_GetSplitInfo(LayoutHandle h, int wnd, LayoutSplitInfo* out) {
  LAYOUT_WND(h, false);
  return out && m.GetSplitInfo(wnd, *out);
}
#endif
AMBREVO_API bool Layout_SetGrid(LayoutHandle h, int rows, int cols) {
  LAYOUT_WND(h, false);
  return w->SetGrid(rows, cols);
}
AMBREVO_API bool Layout_GetGrid(LayoutHandle h, int* rows, int* cols) {
  LAYOUT_WND(h, false);
  int r = 0, c = 0;
  m.GetGrid(r, c);
  if (rows) *rows = r;
  if (cols) *cols = c;
  return true;
}
AMBREVO_API bool Layout_SetWndPos(LayoutHandle h, int x, int y, int width, int height) {
  if (h == nullptr) return false;
  return LayoutHandles::Base(h)->SetWndPos(x, y, width, height);
}
AMBREVO_API bool Layout_GetWndPos(LayoutHandle h, int* x, int* y, int* width, int* height) {
  if (h == nullptr) return false;
  return LayoutHandles::Base(h)->GetWndPos(x, y, width, height);
}
AMBREVO_API void Layout_Refresh(LayoutHandle h) {
  if (h) LayoutHandles::Base(h)->Refresh();
}
AMBREVO_API void Layout_SetVisibleAreaWnd(LayoutHandle h, HWND wnd) {
  LAYOUT_WND(h, );
  w->m_visibleArea = wnd;
}
#ifdef LAYOUT_EARLIER_BUILD
LAYOUT_DECORATED_API bool Layout_GetWndPosForFloat(LayoutHandle h, int wnd, earlier::LayoutWndInfo* out, int sub) {
#else
LAYOUT_DECORATED_API bool Layout_GetWndPosForFloat(LayoutHandle h, int wnd, LayoutWndInfo* out, int sub) {
#endif
  LAYOUT_WND(h, false);
  LayoutRect r;
  if (out == nullptr || !m.GetWndPosForFloat(wnd, sub, r)) return false;
  out->x = r.x;
  out->y = r.y;
  out->width = r.width;
  out->height = r.height;
  return true;
}

AMBREVO_API bool Layout_SetCurSelWnd(LayoutHandle h, int wnd, int cell) {
  LAYOUT_WND(h, false);
  return w->SetCurSelWnd(wnd, cell);
}
AMBREVO_API bool Layout_GetSelWndList(LayoutHandle h, std::vector<int>* out) {
  LAYOUT_WND(h, false);
  if (out) *out = m.GetSelection();
  return true;
}
AMBREVO_API bool Layout_ClearSelWndList(LayoutHandle h) {
  LAYOUT_WND(h, false);
  w->ClearSelection();
  return true;
}
AMBREVO_API bool Layout_GetWndByBindID(LayoutHandle h, int* wndOrKey, int* cell, int id) {
  LAYOUT_WND(h, false);
  int a = -1, b = -1;
  if (!w->GetWndByBindID(a, b, id)) return false;
  if (wndOrKey) *wndOrKey = a;
  if (cell) *cell = b;
  return true;
}
AMBREVO_API bool Layout_GetWndByPos(LayoutHandle h, int x, int y, int* wndOrKey, int* cell) {
  LAYOUT_WND(h, false);
  int a = -1, b = -1;
  const bool ok = w->GetWndByPos(x, y, a, b);
  if (wndOrKey) *wndOrKey = a;
  if (cell) *cell = b;
  return ok;
}
AMBREVO_API bool Layout_GetSwapWnd(LayoutHandle h, int* src, int* srcCell, int* dst, int* dstCell) {
  LAYOUT_WND(h, false);
  if (src) *src = w->m_swap[0];
  if (srcCell) *srcCell = w->m_swap[1];
  if (dst) *dst = w->m_swap[2];
  if (dstCell) *dstCell = w->m_swap[3];
  return true;
}
AMBREVO_API bool Layout_SwapWnd(LayoutHandle h, int key1, int cell1, int key2, int cell2) {
  LAYOUT_WND(h, false);
  return w->SwapWnd(key1, cell1, key2, cell2);
}
LAYOUT_DECORATED_API int Layout_ConvertToLogicIndex(LayoutHandle h, int cell) {
  LAYOUT_WND(h, -1);
  return m.ConvertToLogicIndex(cell);
}
LAYOUT_DECORATED_API int Layout_ConvertToRealIndex(LayoutHandle h, int ordinal) {
  LAYOUT_WND(h, -1);
  return m.ConvertToRealIndex(ordinal);
}

AMBREVO_API bool Layout_SetOperMode(LayoutHandle h, int mode) {
  LAYOUT_WND(h, false);
  w->SetOperMode(mode);
  return true;
}
AMBREVO_API bool Layout_GetOperMode(LayoutHandle h, int* mode) {
  LAYOUT_WND(h, false);
  if (mode) *mode = m.GetOperMode();
  return true;
}
LAYOUT_DECORATED_API bool Layout_SetAlarmMode(LayoutHandle h, int mode) {
  LAYOUT_WND(h, false);
  w->m_alarmMode = mode;
  return true;
}
LAYOUT_DECORATED_API bool Layout_GetAlarmMode(LayoutHandle h, int* mode) {
  LAYOUT_WND(h, false);
  if (mode) *mode = w->m_alarmMode;
  return true;
}
AMBREVO_API bool Layout_IsMergeble(LayoutHandle h, int* rows, int* cols) {
  LAYOUT_WND(h, false);
  return m.IsMergeble(rows, cols);
}
AMBREVO_API bool Layout_IsUnMergeble(LayoutHandle h, int wnd) {
  LAYOUT_WND(h, false);
  return m.IsUnMergeble(wnd);
}
AMBREVO_API bool Layout_MergeArea(LayoutHandle h) {
  LAYOUT_WND(h, false);
  return w->MergeOp(0, 0);
}
AMBREVO_API bool Layout_UnMergeArea(LayoutHandle h) {
  LAYOUT_WND(h, false);
  return w->MergeOp(1, 0);
}
AMBREVO_API bool Layout_UnMergeAreaByID(LayoutHandle h, int id) {
  LAYOUT_WND(h, false);
  return w->MergeOp(2, id);
}
AMBREVO_API bool Layout_OpenWnd(LayoutHandle h) {
  LAYOUT_WND(h, false);
  const bool ok = m.OpenWnd();
  w->Invalidate();
  return ok;
}
AMBREVO_API bool Layout_CyclePlan(LayoutHandle h, bool on) {
  LAYOUT_WND(h, false);
  return w->CyclePlan(on);
}
AMBREVO_API void Layout_Undo(LayoutHandle h) {
  LAYOUT_WND(h, );
  m.Undo();
  w->Invalidate();
}

LAYOUT_DECORATED_API bool Layout_SetWndAlarmKeywords(LayoutHandle h, int wnd, const std::string* keywords) {
  LAYOUT_WND(h, false);
  return keywords && m.SetWndAlarmKeywords(wnd, *keywords);
}
LAYOUT_DECORATED_API bool Layout_GetWndAlarmKeywords(LayoutHandle h, int wnd, std::string* out) {
  LAYOUT_WND(h, false);
  return out && m.GetWndAlarmKeywords(wnd, *out);
}
AMBREVO_API bool Layout_SetWndState(LayoutHandle h, int wnd, int state, int alarm) {
  LAYOUT_WND(h, false);
  return w->SetWndState(wnd, state, alarm);
}
AMBREVO_API bool Layout_GetWndState(LayoutHandle h, int wnd, int* state, int* alarm) {
  LAYOUT_WND(h, false);
  int s = 0, a = 0;
  if (!m.GetWndState(wnd, s, a)) return false;
  if (state) *state = s;
  if (alarm) *alarm = a;
  return true;
}
AMBREVO_API bool Layout_SetPlayState(LayoutHandle h, int wnd, bool playing) {
  LAYOUT_WND(h, false);
  CToolbar* t = w->FindToolbar(wnd);
  return t && t->SetPlayState(playing);
}
AMBREVO_API bool Layout_SetPlaySpeed(LayoutHandle h, int wnd, int speed) {
  LAYOUT_WND(h, false);
  CToolbar* t = w->FindToolbar(wnd);
  return t && t->SetSpeed(speed);
}
AMBREVO_API bool Layout_GetPlaySpeed(LayoutHandle h, int wnd, int* speed) {
  LAYOUT_WND(h, false);
  CToolbar* t = w->FindToolbar(wnd);
  int v = 0;
  if (t == nullptr || !t->GetSpeed(v)) return false;
  if (speed) *speed = v;
  return true;
}
AMBREVO_API bool Layout_ShowWndText(LayoutHandle h, bool show) {
  LAYOUT_WND(h, false);
  w->ShowFlags().texts = show;
  w->Invalidate();
  return true;
}
AMBREVO_API bool Layout_SetWndText(LayoutHandle h, int wnd, const std::string* first, std::string second) {
  LAYOUT_WND(h, false);
  return first && m.SetWndText(wnd, *first, second);
}
#ifndef LAYOUT_EARLIER_BUILD
AMBREVO_API bool Layout_SetWndName(LayoutHandle h, int wnd, const std::string* name) {
  LAYOUT_WND(h, false);
  return name && m.SetWndName(wnd, *name);
}
#endif
AMBREVO_API bool Layout_ShowBindID(LayoutHandle h, bool show) {
  LAYOUT_WND(h, false);
  w->ShowFlags().bindIds = show;
  w->Invalidate();
  return true;
}
AMBREVO_API bool Layout_BindWndID(LayoutHandle h, int wnd, int id) {
  LAYOUT_WND(h, false);
  return m.BindWndID(wnd, id);
}
AMBREVO_API bool Layout_GetWndBindID(LayoutHandle h, int wnd, int* id) {
  LAYOUT_WND(h, false);
  int v = -1;
  if (!m.GetWndBindID(wnd, v)) return false;
  if (id) *id = v;
  return true;
}
#ifndef LAYOUT_EARLIER_BUILD
AMBREVO_API bool Layout_ShowAreaID(LayoutHandle h, bool show) {
  LAYOUT_WND(h, false);
  w->ShowFlags().areaIds = show;
  w->Invalidate();
  return true;
}
AMBREVO_API bool Layout_BindAreaID(LayoutHandle h, int wnd, int id) {
  LAYOUT_WND(h, false);
  return m.BindAreaID(wnd, id);
}
AMBREVO_API bool Layout_GetWndAreaID(LayoutHandle h, int wnd, int* id) {
  LAYOUT_WND(h, false);
  int v = -1;
  if (!m.GetWndAreaID(wnd, v)) return false;
  if (id) *id = v;
  return true;
}
#endif

AMBREVO_API bool Layout_SetCyclePlan(LayoutHandle h, const CyclePlanInfo* plan) {
  LAYOUT_WND(h, false);
  return plan && w->SetCyclePlan(*plan);
}
AMBREVO_API bool Layout_GetCyclePlan(LayoutHandle h, CyclePlanInfo* out) {
  LAYOUT_WND(h, false);
  return out && m.GetCyclePlan(*out);
}
AMBREVO_API bool Layout_SetPreviewList(LayoutHandle h, const std::list<CyclePlanEntry>* list) {
  LAYOUT_WND(h, false);
  if (list) m.SetPreviewList(*list);
  return true;
}
AMBREVO_API bool Layout_GetPreviewList(LayoutHandle h, std::list<CyclePlanEntry>* out) {
  LAYOUT_WND(h, false);
  if (out) m.GetPreviewList(*out);
  return true;
}
AMBREVO_API bool Layout_GlobalCyclePlan(const std::vector<LayoutHandle>* handles) {
  std::vector<CLayoutWnd*> windows;
  if (handles) {
    for (LayoutHandle h : *handles) {
      if (CLayoutWnd* w = LayoutHandles::Wnd(h)) windows.push_back(w);
    }
  }
  GlobalCyclePlan::Instance().Join(windows);
  return !windows.empty();
}
AMBREVO_API bool Layout_SetGlobalCyclePlan(const GlobalCyclePlanInfo* info) {
  if (info) GlobalCyclePlan::Instance().Set(*info);
  return true;
}
AMBREVO_API void Layout_GetGlobalCyclePlan(GlobalCyclePlanInfo* out) {
  if (out) GlobalCyclePlan::Instance().Get(*out);
}
AMBREVO_API bool Layout_SetGlobalPreviewList(const std::list<CyclePlanEntry>* list) {
  if (list) GlobalCyclePlan::Instance().SetPreview(*list);
  return true;
}
AMBREVO_API std::list<CyclePlanEntry>* Layout_GetGlobalPreviewList(std::list<CyclePlanEntry>* out) {
  if (out) *out = GlobalCyclePlan::Instance().GetPreview();
  return out;
}

#ifdef LAYOUT_EARLIER_BUILD
// The eleven functions this library publishes only under decorated names.
KAVREL_ORDINAL_TABLE(
    KAVREL_ORDINAL_EXPORT{1, "_Layout_AddCruiseWnd@12", reinterpret_cast<void*>(&Layout_AddCruiseWnd)},
    KAVREL_ORDINAL_EXPORT{2, "_Layout_ConvertToLogicIndex@8", reinterpret_cast<void*>(&Layout_ConvertToLogicIndex)},
    KAVREL_ORDINAL_EXPORT{3, "_Layout_ConvertToRealIndex@8", reinterpret_cast<void*>(&Layout_ConvertToRealIndex)},
    KAVREL_ORDINAL_EXPORT{4, "_Layout_GetAlarmMode@8", reinterpret_cast<void*>(&Layout_GetAlarmMode)},
    KAVREL_ORDINAL_EXPORT{5, "_Layout_SetAlarmMode@8", reinterpret_cast<void*>(&Layout_SetAlarmMode)},
    KAVREL_ORDINAL_EXPORT{6, "_Layout_GetWndAlarmKeywords@12", reinterpret_cast<void*>(&Layout_GetWndAlarmKeywords)},
    KAVREL_ORDINAL_EXPORT{7, "_Layout_SetWndAlarmKeywords@12", reinterpret_cast<void*>(&Layout_SetWndAlarmKeywords)},
    KAVREL_ORDINAL_EXPORT{8, "_Layout_GetCruiseWndAlarmKeywords@16",
                          reinterpret_cast<void*>(&Layout_GetCruiseWndAlarmKeywords)},
    KAVREL_ORDINAL_EXPORT{9, "_Layout_SetCruiseWndAlarmKeywords@16",
                          reinterpret_cast<void*>(&Layout_SetCruiseWndAlarmKeywords)},
    KAVREL_ORDINAL_EXPORT{10, "_Layout_GetWndPosForFloat@16", reinterpret_cast<void*>(&Layout_GetWndPosForFloat)},
    KAVREL_ORDINAL_EXPORT{11, "_Layout_SetWndTop@12", reinterpret_cast<void*>(&Layout_SetWndTop)})
#else
// The names under which four of the functions were published.
KAVREL_ORDINAL_TABLE(
    KAVREL_ORDINAL_EXPORT{1, "_Layout_GetSpliceWndPos@8", reinterpret_cast<void*>(&Layout_GetSpliceWndPos)},
    KAVREL_ORDINAL_EXPORT{2, "_Layout_SetCruiseWndPos@16", reinterpret_cast<void*>(&Layout_SetCruiseWndPos)},
    KAVREL_ORDINAL_EXPORT{3, "_Layout_SetWndName@12", reinterpret_cast<void*>(&Layout_SetWndName)},
    KAVREL_ORDINAL_EXPORT{4, "_Layout_SetCruiseWndName@16", reinterpret_cast<void*>(&Layout_SetCruiseWndName)})
#endif
