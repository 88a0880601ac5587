// The exports on cruise windows: a key and a cell id, or a cell id alone
// searched under every key.
#include "Ambrevo.h"
#include "CCruiseWnd.h"
#include "LayoutHandles.h"
#ifdef LAYOUT_EARLIER_BUILD
#include "CruiseRecords.h"
#endif

#define CRUISE_AT(h, key, cell, fail)               \
  CLayoutWnd* w = LayoutHandles::Wnd(h);            \
  if (w == nullptr) return fail;                    \
  CCruiseWnd* c = w->FindCruise(key, cell);         \
  if (c == nullptr) return fail

#define CRUISE_ANY(h, cell, fail)                   \
  CLayoutWnd* w = LayoutHandles::Wnd(h);            \
  if (w == nullptr) return fail;                    \
  CCruiseWnd* c = w->FindCruiseAnyKey(cell);        \
  if (c == nullptr) return fail

AMBREVO_API bool Layout_GetCruiseWndParentID(LayoutHandle h, int cell, int* key) {
  CRUISE_ANY(h, cell, false);
  if (key) *key = c->GetKey();
  return true;
}
#ifndef LAYOUT_EARLIER_BUILD
AMBREVO_API bool Layout_GetCruiseWndContainerID(LayoutHandle h, int cell, int* id) {
  CRUISE_ANY(h, cell, false);
  if (id) *id = c->GetContainerId();
  return true;
}
AMBREVO_API bool Layout_SetCruiseWndContainerID(LayoutHandle h, int cell, int id) {
  CRUISE_ANY(h, cell, false);
  c->SetContainerId(id);
  return true;
}
#endif
AMBREVO_API HWND Layout_GetCruiseWnd(LayoutHandle h, int key, int cell) {
  CRUISE_AT(h, key, cell, 0);
  return c->GetHWND();
}
AMBREVO_API bool Layout_GetCruiseWndPos(LayoutHandle h, int key, int cell, CruiseWndPos* out) {
  CRUISE_AT(h, key, cell, false);
  if (out) *out = c->GetRelativeRect();
  return true;
}
#ifndef LAYOUT_EARLIER_BUILD
AMBREVO_API bool Layout_SetCruiseWndPos(LayoutHandle h, int key, int cell, const CruiseWndPos* pos) {
  CRUISE_AT(h, key, cell, false);
  if (pos == nullptr) return false;
  c->SetRelativeRect(*pos);
  c->ApplyRelativeRect();
  return true;
}
#endif
AMBREVO_API bool Layout_GetCruiseWndSizeMovePos(LayoutHandle h, int key, int cell, CruiseWndPos* out) {
  CRUISE_AT(h, key, cell, false);
  return out && c->GetDragRelativeRect(*out);
}
#ifdef LAYOUT_EARLIER_BUILD
// The earlier records are turned into the engine's own at the boundary.
AMBREVO_API bool Layout_SetCruiseWndList(LayoutHandle h, int key, const earlier::CruiseWndList* list) {
  CLayoutWnd* w = LayoutHandles::Wnd(h);
  return w && list && w->SetCruiseWndList(key, CruiseRecords::ToEngine(*list));
}
AMBREVO_API bool Layout_GetCruiseWndList(LayoutHandle h, int key, earlier::CruiseWndList* out) {
  CLayoutWnd* w = LayoutHandles::Wnd(h);
  CruiseWndList list;
  if (w == nullptr || out == nullptr || !w->GetCruiseWndList(key, list)) return false;
  *out = CruiseRecords::FromEngine(list);
  return true;
}
AMBREVO_API bool Layout_SetAllCruiseWnd(LayoutHandle h, const earlier::CruiseWndMap* all) {
  CLayoutWnd* w = LayoutHandles::Wnd(h);
  if (w == nullptr || all == nullptr) return false;
  CruiseWndMap map;
  for (const auto& [key, list] : *all) map[key] = CruiseRecords::ToEngine(list);
  return w->SetAllCruiseWnd(map);
}
AMBREVO_API bool Layout_GetAllCruiseWnd(LayoutHandle h, earlier::CruiseWndMap* out) {
  CLayoutWnd* w = LayoutHandles::Wnd(h);
  if (w == nullptr || out == nullptr) return false;
  CruiseWndMap map;
  w->GetAllCruiseWnd(map);
  out->clear();
  for (const auto& [key, list] : map) (*out)[key] = CruiseRecords::FromEngine(list);
  return true;
}
#else
AMBREVO_API bool Layout_SetCruiseWndList(LayoutHandle h, int key, const CruiseWndList* list) {
  CLayoutWnd* w = LayoutHandles::Wnd(h);
  return w && list && w->SetCruiseWndList(key, *list);
}
AMBREVO_API bool Layout_GetCruiseWndList(LayoutHandle h, int key, CruiseWndList* out) {
  CLayoutWnd* w = LayoutHandles::Wnd(h);
  return w && out && w->GetCruiseWndList(key, *out);
}
AMBREVO_API bool Layout_SetAllCruiseWnd(LayoutHandle h, const CruiseWndMap* all) {
  CLayoutWnd* w = LayoutHandles::Wnd(h);
  return w && all && w->SetAllCruiseWnd(*all);
}
AMBREVO_API bool Layout_GetAllCruiseWnd(LayoutHandle h, CruiseWndMap* out) {
  CLayoutWnd* w = LayoutHandles::Wnd(h);
  if (w == nullptr || out == nullptr) return false;
  w->GetAllCruiseWnd(*out);
  return true;
}
#endif
LAYOUT_DECORATED_API bool Layout_SetCruiseWndAlarmKeywords(LayoutHandle h, int key, int cell, const std::string* keywords) {
  CRUISE_AT(h, key, cell, false);
  if (keywords == nullptr) return false;
  c->SetAlarmKeywords(cell, *keywords);
  return true;
}
LAYOUT_DECORATED_API bool Layout_GetCruiseWndAlarmKeywords(LayoutHandle h, int key, int cell, std::string* out) {
  CRUISE_AT(h, key, cell, false);
  if (out) *out = c->GetAlarmKeywords(cell);
  return true;
}
AMBREVO_API bool Layout_SetCruiseWndState(LayoutHandle h, int key, int cell, int state, int alarm) {
  CRUISE_AT(h, key, cell, false);
  c->SetState(cell, state, alarm);
  return true;
}
AMBREVO_API bool Layout_GetCruiseWndState(LayoutHandle h, int key, int cell, int* state, int* alarm) {
  CRUISE_AT(h, key, cell, false);
  if (state) *state = c->GetState(cell);
  if (alarm) *alarm = c->GetAlarm(cell);
  return true;
}
AMBREVO_API bool Layout_SetCruiseWndPlayState(LayoutHandle h, int key, int cell, bool playing) {
  CRUISE_AT(h, key, cell, false);
  return c->SetPlayState(cell, playing);
}
AMBREVO_API bool Layout_SetCruiseWndPlaySpeed(LayoutHandle h, int key, int cell, int speed) {
  CRUISE_AT(h, key, cell, false);
  return c->SetPlaySpeed(cell, speed);
}
AMBREVO_API bool Layout_GetCruiseWndPlaySpeed(LayoutHandle h, int key, int cell, int* speed) {
  CRUISE_AT(h, key, cell, false);
  int v = 0;
  if (!c->GetPlaySpeed(cell, v)) return false;
  if (speed) *speed = v;
  return true;
}
AMBREVO_API bool Layout_SetCruiseWndText(LayoutHandle h, int key, int cell, const std::string* first,
                                         std::string second) {
  CRUISE_AT(h, key, cell, false);
  if (first == nullptr) return false;
  c->SetTexts(cell, *first, second);
  return true;
}
#ifndef LAYOUT_EARLIER_BUILD
AMBREVO_API bool Layout_SetCruiseWndName(LayoutHandle h, int key, int cell, const std::string* name) {
  CRUISE_AT(h, key, cell, false);
  if (name == nullptr) return false;
  c->SetName(cell, *name);
  return true;
}
#endif
AMBREVO_API bool Layout_BindCruiseWndID(LayoutHandle h, int key, int cell, int id) {
  CRUISE_AT(h, key, cell, false);
  c->SetBindId(cell, id);
  return true;
}
AMBREVO_API bool Layout_GetCruiseWndBindID(LayoutHandle h, int key, int cell, int* id) {
  CRUISE_AT(h, key, cell, false);
  if (id) *id = c->GetBindId(cell);
  return true;
}
#ifndef LAYOUT_EARLIER_BUILD
AMBREVO_API bool Layout_BindCruiseWndAreaID(LayoutHandle h, int key, int cell, int id) {
  CRUISE_AT(h, key, cell, false);
  c->SetAreaId(cell, id);
  return true;
}
AMBREVO_API bool Layout_GetCruiseWndAreaID(LayoutHandle h, int key, int cell, int* id) {
  CRUISE_AT(h, key, cell, false);
  if (id) *id = c->GetAreaId(cell);
  return true;
}
#endif
#ifdef LAYOUT_EARLIER_BUILD
LAYOUT_DECORATED_API bool Layout_AddCruiseWnd(LayoutHandle h, int key, const earlier::CruiseWndInfo* info) {
  CLayoutWnd* w = LayoutHandles::Wnd(h);
  return w && info && w->AddCruiseWnd(key, CruiseRecords::ToEngine(*info));
#else
LAYOUT_DECORATED_API bool Layout_AddCruiseWnd(LayoutHandle h, int key, const CruiseWndInfo* info) {
  CLayoutWnd* w = LayoutHandles::Wnd(h);
  return w && info && w->AddCruiseWnd(key, *info);
#endif
}
LAYOUT_DECORATED_API bool Layout_SetWndTop(LayoutHandle h, int key, int cell) {
  CRUISE_AT(h, key, cell, false);
  c->BringToTop();
  w->PostMessageA(WM_LAYOUT_CRUISE_TOP, reinterpret_cast<WPARAM>(c), 0);
  return true;
}
#ifndef LAYOUT_EARLIER_BUILD
AMBREVO_API bool Layout_SetCruiseWndSplit(LayoutHandle h, int key, int cell, const CruiseWndInfo* info) {
  CLayoutWnd* w = LayoutHandles::Wnd(h);
  return w && info && w->SetCruiseWndSplit(key, cell, *info);
}
AMBREVO_API bool Layout_GetCruiseWndSplit(LayoutHandle h, int key, int cell, CruiseWndInfo* out) {
  CLayoutWnd* w = LayoutHandles::Wnd(h);
  return w && out && w->GetCruiseWndSplit(key, cell, *out);
}
#endif
