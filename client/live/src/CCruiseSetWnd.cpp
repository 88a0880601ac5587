/*
 * Runs a modal editor for one cruise path: a list whose rows hold a preset, a speed and a dwell
 * time in three combos. Run creates the window, and WM_CREATE attaches the skin form and fills in
 * the name and the first rows; after that, clicks come in through HandleMessage and OnClick. The
 * edited points live in the combos alone, so adding, swapping and saving rows go through
 * CellCombo. Save checks the name, stores it with the service and then hands the points to the
 * live page; its result decides whether the dialog closes.
 */
#include "live/CCruiseSetWnd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PtzNameRules.h"
#include "codepage/codepage.h"
#include "live/CPTZWnd.h"
#include "live/PtzOperLog.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"
#include "wistrel/Wistrel.h"

namespace {

using ptzname::HasRefusedChar;
using ptzname::kRefusedChars;
using ptzname::Trimmed;

const char* const kColumns[] = {"CMBPresetPoint", "CMBPresetSpeed", "CMBPresetTime"};

// strnlen bounds the read, so a name that fills its field without a terminating zero does not run
// past it.
std::string Name(const CMS_PRESETINFO& record) { return std::string(record.name, strnlen(record.name, sizeof record.name)); }

// Fills a combo with the numbers first..last and selects `value` (or `fallback`).
void FillNumbers(CSkinCtrl* combo, int first, int last, int value, int fallback) {
  SkinCombo_ResetContent(combo);
  for (int n = first; n <= last; ++n) SkinCombo_SetItemData(combo, SkinCombo_AddItem(combo, std::to_string(n).c_str()), n);
  // The numbers are added in order from first, so the index is the value less first. A speed of 0
  // lies outside 1 to 40, so 20 is taken and index 19 selected.
  SkinCombo_SetCurSel(combo, (value >= first && value <= last ? value : fallback) - first);
}

}  // namespace

CCruiseSetWnd::~CCruiseSetWnd() {
  if (m_hWnd) DestroyWindow();
}

// Gives 1 only for a dialog closed by a successful save; a failed creation and every other way of
// closing give 2.
int CCruiseSetWnd::Run() {
  RECT none{0, 0, 0, 0};
  if (!Create(m_info.livePage, "", WS_POPUP, 0, none)) return 2;
  return ShowModal() == 1 ? 1 : 2;
}

CSkinCtrl* CCruiseSetWnd::Find(const char* name) const {
  return m_form ? SkinForm_FindControl(m_form, SKIN_FIND_CONTROL, name, true) : nullptr;
}

CSkinCtrl* CCruiseSetWnd::CellCombo(int row, int column, const char* name) const {
  return SkinCell_GetControl(SkinList_GetCell(m_list, row, column), name);
}

void CCruiseSetWnd::OnCreate() {
  m_form = Skin_AttachForm("DUICruiseSet", m_hWnd);
  if (!m_form) return;
  m_list = Find("LVWPath");
  SkinEdit_SetLimitText(Find("EDTCruiseName"), kNameChars * 2);
  SkinCtrl_Enable(Find("EDTCruiseID"), false);
  CenterWindow();
  // Set before OnNumberChanged, which adds the rows of the given points while the flag is up and
  // then lowers it, so they are added once however often the number changes.
  m_firstShow = true;
  SkinEdit_SetText(Find("EDTCruiseID"), std::to_string(m_info.cruiseNumber).c_str());
  OnNumberChanged();
}

void CCruiseSetWnd::OnNumberChanged() {
  CSkinCtrl* edit = Find("EDTCruiseID");
  int number = std::atoi(SkinCtrl_GetText(edit).c_str());
  number = number < 1 ? 1 : number > 16 ? 16 : number;
  // Written back only when it differs: "99" becomes "16", and an empty field, read as 0, becomes
  // "1". A change message raised by that write finds matching text, so the correction does not
  // repeat itself.
  if (SkinCtrl_GetText(edit) != std::to_string(number)) SkinEdit_SetText(edit, std::to_string(number).c_str());
  // The default name, such as "巡航路径3", stands unless a stored cruise has this number.
  std::string name = codepage::Utf8ToGbk("巡航路径") + std::to_string(number);
  for (const CMS_PRESETINFO& c : m_info.cruises)
    if (c.num == number) name = Name(c);
  SkinEdit_SetText(Find("EDTCruiseName"), name.c_str());
  if (!m_firstShow) return;
  m_firstShow = false;
  for (const PTZ_POINT& p : m_info.points) AddPointRow(p.preset, p.speed, p.dwellSeconds);
}

void CCruiseSetWnd::AddPointRow(int preset, int speed, int time) {
  if (!m_list) return;
  // The limit is checked before inserting, so a refused point leaves no half-filled row behind.
  if (SkinList_GetItemCount(m_list) >= kMaxRows) {
    char text[64];
    std::snprintf(text, sizeof text, "巡航点不得超过%d个", kMaxRows);
    Tell(text, 5);
    return;
  }
  const int row = SkinList_InsertItem(m_list, -1);
  // "预置点n" for each number, the service's name where a preset has one.
  std::vector<std::string> texts(129);
  for (int n = 1; n <= 128; ++n) texts[n] = codepage::Utf8ToGbk("预置点") + std::to_string(n);
  for (const CMS_PRESETINFO& p : m_info.presets) {
    // Relies on presets sorted by ascending number: the first one above 128 ends the loop. Numbers
    // below 1 are skipped, which leaves the unused slot 0 alone.
    if (p.num > 128) break;
    if (p.num >= 1) texts[p.num] = Name(p);
  }
  CSkinCtrl* points = CellCombo(row, 0, kColumns[0]);
  SkinCombo_ResetContent(points);
  for (int n = 1; n <= 128; ++n) SkinCombo_SetItemData(points, SkinCombo_AddItem(points, texts[n].c_str()), n);
  // Preset 5 selects index 4; a new row passes 0 and gets preset 1.
  SkinCombo_SetCurSel(points, (preset >= 1 && preset <= 128 ? preset : 1) - 1);
  FillNumbers(CellCombo(row, 1, kColumns[1]), 1, 40, speed, 20);
  FillNumbers(CellCombo(row, 2, kColumns[2]), 1, 30, time, 2);
  SkinList_Refresh(m_list);
}

void CCruiseSetWnd::Tell(const char* utf8, int type) { InfoCtrlShow(m_hWnd, type, codepage::Utf8ToGbk(utf8).c_str()); }

void CCruiseSetWnd::OnDelete() {
  const int row = SkinList_GetCurSel(m_list);
  if (row < 0) return Tell("请选择预置点!", 5);
  if (InfoCtrlShow(m_hWnd, 2, codepage::Utf8ToGbk("请确认是否删除该巡航点？").c_str()) != 1) return;
  SkinList_DeleteItem(m_list, row);
  SkinList_Refresh(m_list);
}

// Rows are swapped by their selections: the combos stay where they are.
void CCruiseSetWnd::SwapRows(int a, int b) {
  // Swapping indices is enough because the combos of a column are all filled with the same numbers
  // in the same order, so an index means the same value in either row.
  for (int column = 0; column < 3; ++column) {
    CSkinCtrl* first = CellCombo(a, column, kColumns[column]);
    CSkinCtrl* second = CellCombo(b, column, kColumns[column]);
    const int selA = SkinCombo_GetCurSel(first);
    SkinCombo_SetCurSel(first, SkinCombo_GetCurSel(second));
    SkinCombo_SetCurSel(second, selA);
  }
  // The selection follows the moved point, so pressing the same button again moves it one row
  // further.
  SkinList_SetCurSel(m_list, b);
  SkinList_Refresh(m_list);
}

// Returns 1 once the path is stored and passed on; 0 leaves the dialog open with the user's
// entries in place.
int CCruiseSetWnd::Save() {
  const std::string name = Trimmed(SkinCtrl_GetText(Find("EDTCruiseName")));
  if (name.empty()) return Tell("请填写巡航路径名称!"), 0;
  if (HasRefusedChar(name)) return Tell((std::string("巡航路径名称不得包含以下字符：") + kRefusedChars).c_str()), 0;
  const int number = std::atoi(SkinCtrl_GetText(Find("EDTCruiseID")).c_str());
  // The path's own number is left out of the duplicate check, so it can be saved again under its
  // present name.
  for (const CMS_PRESETINFO& c : m_info.cruises)
    if (c.num != number && Name(c) == name) return Tell("设置巡航路径失败!巡航路径名称已存在."), 0;
  CRUISE_PATH_INFO path;
  path.windowKey = m_info.cellIndex;
  path.pointCount = SkinList_GetItemCount(m_list);
  path.routeNumber = number;
  for (int row = 0; row < path.pointCount && row < CRUISE_POINT_MAX; ++row) {
    CSkinCtrl* combos[3];
    for (int column = 0; column < 3; ++column) combos[column] = CellCombo(row, column, kColumns[column]);
    if (!combos[0] || !combos[1] || !combos[2]) return 0;
    const int sel[3] = {SkinCombo_GetCurSel(combos[0]), SkinCombo_GetCurSel(combos[1]), SkinCombo_GetCurSel(combos[2])};
    if (sel[0] < 0 || sel[1] < 0 || sel[2] < 0) return 0;
    // Item data carries the number itself, so the selected index needs no correction by the
    // range's start.
    path.points[row].preset = static_cast<int32_t>(SkinCombo_GetItemData(combos[0], sel[0]));
    path.points[row].dwellSeconds = static_cast<int32_t>(SkinCombo_GetItemData(combos[2], sel[2]));
    path.points[row].speed = static_cast<int32_t>(SkinCombo_GetItemData(combos[1], sel[1]));
  }
  CMS_PRESETINFO record{};
  record.num = number;
  codepage::CopyField(record.name, 63, name.c_str());
  record.flag = 1;
  record.type = 1;
  int stored = -1;
  {
    // The inner scope ends busy right after the service call, before a failure is told.
    CBusyWait busy(4, codepage::Utf8ToGbk("正在保存...").c_str());
    stored = VmsCuClient_AddPreset(m_info.indexCode, m_info.serverAddress, m_info.serverPort, m_info.https, record);
  }
  // A failed store returns before the live page hears of the points. The message that follows must
  // be sent, not posted, because it carries the address of the local path record.
  if (stored != 0) return Tell("设置巡航路径失败!"), 0;  // told, where the editor would otherwise just stay open
  ::SendMessageA(m_info.livePage, WM_PTZ_CRUISE_SET, reinterpret_cast<WPARAM>(&path), m_info.cellIndex);
  const std::string text = "[" + m_info.cameraName + "]" + name;
  WritePtzOperLog("quelt_010300", codepage::Utf8ToGbk("设置巡航路径"), codepage::Utf8ToGbk("设置") + text, 0,
                  m_info.indexCode, text);
  return 1;
}

void CCruiseSetWnd::OnClick(CSkinCtrl* ctrl) {
  if (ctrl == Find("BTNListAdd")) {
    AddPointRow(0, 0, 0);
  } else if (ctrl == Find("BTNListDel")) {
    OnDelete();
  } else if (ctrl == Find("BTNListUp")) {
    const int row = SkinList_GetCurSel(m_list);
    // Greater than 0 rules out both the top row and the -1 of no selection.
    if (row > 0) SwapRows(row, row - 1);
  } else if (ctrl == Find("BTNListDown")) {
    const int row = SkinList_GetCurSel(m_list);
    if (row >= 0 && row + 1 < SkinList_GetItemCount(m_list)) SwapRows(row, row + 1);
  } else if (ctrl == Find("BTNClose") || ctrl == Find("BTNCancel")) {
    Close(2);
  } else if (ctrl == Find("BTNSave")) {
    if (Save() == 1) Close(1);
  }
}

LRESULT CCruiseSetWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  switch (message) {
    case WM_CREATE: OnCreate(); break;
    case WM_SKIN_EDIT_CHANGE:
      if (ctrl && ctrl == Find("EDTCruiseID")) OnNumberChanged();
      break;
    case WM_SKIN_CLICKED:
      // A null control would equal the null Find gives for a missing name and so trigger that
      // button's action; it is dropped here.
      if (ctrl) OnClick(ctrl);
      break;
    default: break;
  }
  return CWndBase::HandleMessage(message, wParam, lParam);
}
