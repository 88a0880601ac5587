/*
 * Fills and drives the camera list beside the video, and turns what the user does there into play,
 * download and preview-cycle requests. A row carries the camera's task id as item data; the record
 * behind it is fetched from CTaskInfoMgr by that id when it is needed. Inserting or removing a row
 * also changes the camera list of CPreviewCycleMgr, so the two have to be edited together. The
 * time range set from the calendar is kept in m_nBegin and m_nEnd and is checked only when a
 * camera is double-clicked. CreateList has to run first, because Find gives null and RowCount
 * gives 0 until the form and list are attached.
 */
#include "playback/CCameraListWnd.h"

#include <cstring>
#include <ctime>

#include "codepage/codepage.h"
#include "core/MainUIMessages.h"
#include "core/PlayTaskInfo.h"
#include "core/PreviewCycleMgr.h"
#include "core/RecordSpanRequest.h"
#include "core/SystemHelpers.h"
#include "core/TaskInfoMgr.h"
#include "dialogs/DialogMessages.h"
#include "dialogs/MyMessageBox.h"
#include "live/LiveContext.h"
#include "playback/CTimeSelectDlg.h"
#include "playback/CameraListRules.h"
#include "playback/PlayBackText.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"

using playback_text::Field;
using playback_text::Gbk;

namespace {

constexpr UINT kShowPtzPanel = 11075;
// Compared with the wParam of WM_SKIN_MENU_COMMAND, so they have to equal the item ids in the
// PopupMenuCamer menu.
constexpr UINT kMenuDownload = 101;
constexpr UINT kMenuRemove = 102;

// A row shows the camera's name, or its index code (with the failure note
// when the camera's query failed).
std::string RowTextOf(const TASK_BEGIN_INFO& record, bool failedSuffix) {
  if (record.cameraName[0] != '\0') return Field(record.cameraName);
  // The record's fields are GBK already while the literal is UTF-8, so only the literal is
  // converted before the two are joined.
  return Field(record.indexCode) + (failedSuffix ? Gbk("(获取监控点信息失败)") : "");
}

}  // namespace

BEGIN_MESSAGE_MAP(CCameraListWnd, CWnd)
  ON_MESSAGE(WM_SKIN_CLICKED, &CCameraListWnd::OnSkinClick)
  ON_MESSAGE(WM_SKIN_LIST_NOTIFY, &CCameraListWnd::OnListNotify)
  ON_MESSAGE(WM_SKIN_MENU_COMMAND, &CCameraListWnd::OnMenuCommand)
  ON_MESSAGE(WM_CALENDAR_TIME, &CCameraListWnd::OnCalendarTime)
  ON_WM_MOVE()
END_MESSAGE_MAP()

HWND CCameraListWnd::CreateList(HWND parent) {
  RECT r{0, 0, 240, 588};
  // Without WS_VISIBLE the window starts hidden; whoever creates it has to show it.
  if (!CreateEx(0, nullptr, "CameraList", WS_CHILD | WS_CLIPCHILDREN, r, CWnd::FromHandle(parent), 0)) return 0;
  // The form comes before the first Find, which looks controls up through it.
  m_pForm = Skin_AttachForm("CameraInfoList", m_hWnd);
  m_pList = Find("ListViewCameraList");
  m_calendar.CreateCalendar(this);
  if (m_pList != nullptr) {
    SkinList_InsertColumn(m_pList, "camera", camera_list::kFirstColumnWidth);
    SkinList_SetCellTemplate(m_pList, 0, Find("CameraListIetm"));
    SkinList_SetScrollBar(m_pList, Find("CamListHScroll"));
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Takes the seconds passed today off the current time: at 10:15:30 local time that is 36000 +
  // 900 + 30 = 36930. The default range then runs from local midnight to 86399 seconds later,
  // 23:59:59 on a day of 24 hours.
  const int64_t midnight = now - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  SetPlayTimeRange(midnight, midnight + 86399);
  return m_hWnd;
}

// May be called twice, as the second call finds no window and returns. The form and list pointers
// are cleared before DestroyWindow, so a handler that runs during destruction gets null from Find
// instead of a control of a dying form.
void CCameraListWnd::DestroyList() {
  if (!GetSafeHwnd()) return;
  if (m_calendar.IsWindow()) m_calendar.DestroyWindow();
  m_pForm = nullptr;
  m_pList = nullptr;
  DestroyWindow();
}

CSkinCtrl* CCameraListWnd::Find(const char* name) const {
  return m_pForm ? SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, name, true) : nullptr;
}

int CCameraListWnd::RowCount() const { return m_pList ? SkinList_GetItemCount(m_pList) : 0; }

// Looks a row up by task id because row numbers shift with each insert, removal and drag. A
// negative result means the camera has no row.
int CCameraListWnd::FindRow(int id) const { return m_pList ? SkinList_FindItemByData(m_pList, id) : -1; }

std::string CCameraListWnd::RowText(int row) const {
  CSkinCtrl* name = SkinCell_GetControl(SkinList_GetCell(m_pList, row, 0), "StaticCameraName");
  return name ? SkinCtrl_GetText(name) : "";
}

void CCameraListWnd::SetRowText(int row, const std::string& gbkText) {
  if (CSkinCtrl* name = SkinCell_GetControl(SkinList_GetCell(m_pList, row, 0), "StaticCameraName"))
    SetCtrlText(name, gbkText.c_str());
  // The list keeps one width for its rows, so a text that changes it means setting the other rows
  // again too. The size is counted in GBK bytes: a Chinese character adds two, a Latin letter one.
  m_nColumnWidth = camera_list::GrownWidth(m_nColumnWidth, gbkText.size());
  for (int i = 0; i < RowCount(); ++i) SkinRow_SetWidth(SkinList_GetRow(m_pList, i), m_nColumnWidth);
}

// Needs a list and the task id of the record. The cycle manager is given the row the list reports,
// not the position asked for, so both keep the same order.
void CCameraListWnd::InsertRow(int position, int id, const TASK_BEGIN_INFO& record, bool failedSuffix) {
  const int row = SkinList_InsertItem(m_pList, position);
  CPreviewCycleMgr::GetInstance()->InsertCamera(row, Field(record.indexCode));
  SkinList_SetItemData(m_pList, row, id);
  SetRowText(row, RowTextOf(record, failedSuffix));
  SkinList_Refresh(m_pList);
}

void CCameraListWnd::RemoveRow(int row) {
  TASK_BEGIN_INFO record;
  // The id lives in the row, so the record is looked up before the row is deleted. When the store
  // has no record, only the row goes. Refreshing is left to the caller.
  if (CTaskInfoMgr::GetInstance()->GetTaskInfo(static_cast<int>(SkinList_GetItemData(m_pList, row)), record))
    CPreviewCycleMgr::GetInstance()->RemoveCamera(Field(record.indexCode));
  SkinList_DeleteItem(m_pList, row);
}

// A camera that already has a row is handled in two ways. With readd 0 the row stays where it is
// and only its text is renewed, a nameless camera getting the failure note. Otherwise the row is
// deleted and the camera goes to the end without the note.
void CCameraListWnd::AddCamera(const TASK_BEGIN_INFO& record, int readd) {
  if (m_pList == nullptr) return;
  const int id = CTaskInfoMgr::GetInstance()->FindTaskId(Field(record.indexCode));
  int row = FindRow(id);
  if (row >= 0 && readd == 0) {
    SetRowText(row, RowTextOf(record, true));
    SkinList_Refresh(m_pList);
    return;
  }
  if (row >= 0) {
    CPreviewCycleMgr::GetInstance()->RemoveCamera(Field(record.indexCode));
    SkinList_DeleteItem(m_pList, row);
  }
  // RowCount is read after the deletion: with three rows and the camera at row 0, two are left and
  // it goes in at 2, the last place.
  InsertRow(RowCount(), id, record, false);
}

// A negative position falls back to AddCamera, and one past the end appends. Only the row at the
// given position is compared with the camera, so a caller that moves a camera removes its old row
// first, as OnDrop does.
void CCameraListWnd::InsertCameraAt(const TASK_BEGIN_INFO& record, int position) {
  if (position < 0) return AddCamera(record, 0);
  const int id = CTaskInfoMgr::GetInstance()->FindTaskId(Field(record.indexCode));
  if (position < RowCount() && SkinList_GetItemData(m_pList, position) == id) return;
  InsertRow(position < RowCount() ? position : RowCount(), id, record, true);
}

void CCameraListWnd::RemoveAll() {
  if (m_pList) SkinList_DeleteAllItems(m_pList);
  CPreviewCycleMgr::GetInstance()->ClearCameras();
}

// Takes the range as given; OnDoubleClick does the checking before it plays.
void CCameraListWnd::SetPlayTimeRange(int64_t begin, int64_t end) {
  m_nBegin = begin;
  m_nEnd = end;
  ShowTimes();
}

void CCameraListWnd::ShowTimes() {
  SetCtrlText(Find("StaticStartTime"), playback_text::FormatTime(m_nBegin).c_str());
  SetCtrlText(Find("StaticEndTime"), playback_text::FormatTime(m_nEnd).c_str());
}

void CCameraListWnd::SelectCamera(const std::string& indexCode) {
  if (m_pList == nullptr) return;
  SkinList_SetCurSel(m_pList, FindRow(CTaskInfoMgr::GetInstance()->FindTaskId(indexCode)));
  SkinList_Refresh(m_pList);
}

void CCameraListWnd::Message(const char* utf8) const {
  CMyMessageBox::Show(Gbk(utf8), 0, const_cast<CCameraListWnd*>(this));
}

void CCameraListWnd::OnDoubleClick(int row) {
  if (const char* refusal = camera_list::CheckPlayRange(m_nBegin, m_nEnd)) return Message(refusal);
  auto* task = new PLAY_TASK_INFO;
  task->requestType = 5;
  task->recordId = static_cast<int32_t>(SkinList_GetItemData(m_pList, row));
  task->cell = -1;
  // The window that receives the message takes over the task. If posting fails nobody will receive
  // it, so it is deleted here.
  if (!::PostMessageA(live::MainWnd(), WM_PLAY_CAMERA, static_cast<WPARAM>(task->recordId),
                      reinterpret_cast<LPARAM>(task)))
    delete task;
}

void CCameraListWnd::OnRightClick() {
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  RECT monitor{};
  GetMonitorRect(monitor, &cursor);
  // An empty rectangle means no monitor was found for the cursor, and no menu is shown.
  if (monitor.right <= monitor.left) return;
  // Moves the menu one pixel sideways, depending on the monitor: a cursor at 1920 on a monitor
  // that begins at 1920 gives 1921, one at 1919 on a monitor that begins at 0 gives 1918.
  const int x = monitor.left > 0 ? cursor.x + 1 : cursor.x - 1;
  if (CSkinMenu* menu = Skin_FindMenu(Skin_GetCurrent(), "PopupMenuCamer")) SkinMenu_TrackPopup(menu, 4, x, cursor.y, m_hWnd);
}

// Moves the dragged row so that it ends at the index it was dropped on. With A B C D E, dragging
// row 1 to 3 leaves A C D E after the removal, and inserting at 3 gives A C D B E; dragging row 3
// to 1 gives A D B C E.
void CCameraListWnd::OnDrop(int row) {
  const int source = m_nDragRow;
  m_bDragging = false;
  // A drop outside the rows or on the row itself changes nothing, which also makes a plain click
  // harmless to the order.
  if (source < 0 || source >= RowCount() || row < 0 || row == source) return;
  TASK_BEGIN_INFO record;
  // The record is copied out first, because RemoveRow takes away the row that holds its id.
  if (!CTaskInfoMgr::GetInstance()->GetTaskInfo(static_cast<int>(SkinList_GetItemData(m_pList, source)), record)) return;
  RemoveRow(source);
  InsertCameraAt(record, row);
  SkinList_Refresh(m_pList);
}

LRESULT CCameraListWnd::OnListNotify(WPARAM, LPARAM lParam) {
  const auto* n = reinterpret_cast<const SKIN_LIST_NOTIFY*>(lParam);
  if (n == nullptr || n->list != m_pList) return 0;
  switch (n->kind) {
    case SKIN_LIST_DOUBLE_CLICK:
      if (n->row >= 0) OnDoubleClick(n->row);
      break;
    case SKIN_LIST_RIGHT_CLICK:
      if (n->row >= 0) OnRightClick();
      break;
    case SKIN_LIST_BUTTON_DOWN:
      ::SetCapture(m_hWnd);
      // The press is only noted; OnDrop decides on release. The mouse capture brings the release
      // here even when the cursor has left the list.
      m_bDragging = n->row >= 0;
      m_nDragRow = n->row;
      break;
    case SKIN_LIST_BUTTON_UP:
      ReleaseCapture();
      if (m_bDragging) OnDrop(n->row);
      break;
    default: break;
  }
  return 0;
}

LRESULT CCameraListWnd::OnMenuCommand(WPARAM wParam, LPARAM) {
  const int row = m_pList ? SkinList_GetCurSel(m_pList) : -1;
  if (row < 0) return 0;
  if (wParam == kMenuRemove) {
    RemoveRow(row);
    SkinList_Refresh(m_pList);
  } else if (wParam == kMenuDownload) {
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    CTimeSelectDlg dlg(this);
    // Begin and end both start at the current moment, so the user has to choose a span.
    dlg.SetTimeRange(now, now);
    if (dlg.DoModal() != IDOK) return 0;
    auto* request = new RECORD_SPAN_REQUEST;
    request->kind = 2;
    request->recordId = static_cast<int32_t>(SkinList_GetItemData(m_pList, row));
    request->begin = dlg.GetBeginTime();
    request->end = dlg.GetEndTime();
    // Ownership passes with the message, as in OnDoubleClick.
    if (!::PostMessageA(::GetParent(m_hWnd), WM_RECORD_DOWNLOAD, reinterpret_cast<WPARAM>(request), 0)) delete request;
  }
  return 0;
}

void CCameraListWnd::ShowIntervalFields(bool show) {
  for (const char* name : {"StcPreCycelCfgInterval", "StcPreCycelCfgSec", "EditPreviewCycleInterval"})
    SkinCtrl_Show(Find(name), show);
}

// Manual mode stops a running cycle and clears its box. Automatic mode only stores the choice and
// the interval; the cycle starts when the box is clicked. A refused interval leaves the old one in
// force, and the panel closes either way.
void CCameraListWnd::OnConfigOK() {
  if (SkinCtrl_GetCheck(Find("RadioPreviewCycleM"))) {
    m_nAuto = 0;
    CPreviewCycleMgr::GetInstance()->StopCycle();
    SkinCtrl_SetCheck(Find("CamListCheckPreviewCycle"), 0);
  } else {
    m_nAuto = 1;
    // Text that is not a number becomes 0 and goes through the same check as a typed value.
    const int value = std::atoi(SkinCtrl_GetText(Find("EditPreviewCycleInterval")).c_str());
    if (camera_list::IntervalAccepted(value)) {
      m_nInterval = value;
      CPreviewCycleMgr::GetInstance()->SetInterval(value);
    } else {
      Message("轮训时间间隔不能小于10秒");
    }
  }
  SkinCtrl_Show(Find("PreveiwCycleConfigBK"), false);
}

LRESULT CCameraListWnd::OnSkinClick(WPARAM wParam, LPARAM) {
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  if (ctrl == nullptr) return 0;
  const std::string name = SkinCtrl_GetName(ctrl);
  if (name == "StaticStartTime" || name == "StaticEndTime") {
    const bool begin = name == "StaticStartTime";
    // The 0 or 1 marks which end is edited; OnCalendarTime tells begin from end by the same
    // numbers.
    m_calendar.SetTime(begin ? m_nBegin : m_nEnd, begin ? 0 : 1);
    m_calendar.ShowFor(ctrl, this);
    // Returns early, since the end of this handler hides the calendar that was just shown.
    return 0;
  }
  if (name == "CamListCheckPreviewCycle") TogglePreviewCycle();
  else if (name == "CamListClear") RemoveAll();
  else if (name == "RadioPreviewCycleM") ShowIntervalFields(false);
  else if (name == "RadioPreviewCycleAuto") ShowIntervalFields(true);
  else if (name == "CamListPlayCycleConfig" && Find("PreveiwCycleConfigBK")) {
    // The panel is filled from the stored settings each time it opens, so edits dropped with
    // Cancel do not come back.
    SkinRadio_SetCheck(Find(m_nAuto ? "RadioPreviewCycleAuto" : "RadioPreviewCycleM"), 1);
    ShowIntervalFields(m_nAuto != 0);
    SkinEdit_SetText(Find("EditPreviewCycleInterval"), std::to_string(m_nInterval).c_str());
    SkinCtrl_Show(Find("PreveiwCycleConfigBK"), true);
  } else if (name == "BtnPreCycelCfgOK") OnConfigOK();
  else if (name == "BtnPreCycelCfgCancel") SkinCtrl_Show(Find("PreveiwCycleConfigBK"), false);
  else if (name == "CamBtnPtz") ::SendMessageA(::GetParent(m_hWnd), kShowPtzPanel, 0, 0);
  m_calendar.ShowWindow(SW_HIDE);
  return 0;
}

// Times below 1 are ignored. Begin may lie after end for a while, as the user changes one end at a
// time.
LRESULT CCameraListWnd::OnCalendarTime(WPARAM wParam, LPARAM lParam) {
  if (lParam < 1) return 0;
  if (wParam == 0) m_nBegin = lParam;
  else if (wParam == 1) m_nEnd = lParam;
  ShowTimes();
  return 0;
}

void CCameraListWnd::OnMove(int, int) {
  if (m_calendar.IsWindow() && m_calendar.IsWindowVisible()) m_calendar.AdjustPos();
}

// In automatic mode the click has already changed the box, so the cycle is started or stopped to
// match it. In manual mode the box works as a button: it is unchecked again and one round is
// played.
void CCameraListWnd::TogglePreviewCycle() {
  const int selected = m_pList && SkinList_GetCurSel(m_pList) >= 0 ? SkinList_GetCurSel(m_pList) : 0;
  CSkinCtrl* box = Find("CamListCheckPreviewCycle");
  CPreviewCycleMgr* cycle = CPreviewCycleMgr::GetInstance();
  if (m_nAuto) {
    if (SkinCtrl_GetCheck(box)) cycle->StartCycle(selected);
    else cycle->StopCycle();
    return;
  }
  SkinCtrl_SetCheck(box, 0);
  const int start = camera_list::ManualRoundStart(selected, cycle->GetCamerasPerTurn(), RowCount());
  cycle->PlayOnce(start);
  // Selecting the round's first row makes the next click count on from there.
  SkinList_SetCurSel(m_pList, start);
  SkinList_Refresh(m_pList);
}

void CCameraListWnd::SetPreviewCycle(int interval, int autoFlag) {
  CPreviewCycleMgr* cycle = CPreviewCycleMgr::GetInstance();
  // Stopped first, so that an automatic cycle started below begins anew with the interval now in
  // force.
  cycle->StopCycle();
  if (camera_list::IntervalAccepted(interval)) {
    m_nInterval = interval;
    SkinEdit_SetText(Find("EditPreviewCycleInterval"), std::to_string(interval).c_str());
    cycle->SetInterval(interval);
  }
  if (autoFlag) {
    SkinRadio_SetCheck(Find("RadioPreviewCycleM"), 0);
    m_nAuto = 1;
    // TogglePreviewCycle reads this box to choose between start and stop, so it is checked before
    // the call.
    SkinCtrl_SetCheck(Find("CamListCheckPreviewCycle"), 1);
  } else {
    SkinRadio_SetCheck(Find("RadioPreviewCycleM"), 1);
    SkinRadio_SetCheck(Find("RadioPreviewCycleAuto"), 0);
    ShowIntervalFields(false);
  }
  TogglePreviewCycle();
}

void CCameraListWnd::OnPageChange(int page) {
  CSkinCtrl* tools = Find("UIForm40");
  CSkinCtrl* range = Find("CanListBottomBar");
  m_nPage = page;
  if (tools == nullptr || range == nullptr || m_pList == nullptr) return;
  const bool live = page == 0;
  // The visibility of the tools tells whether the list already has this page's layout.
  if (SkinCtrl_IsVisible(tools) == live) return;
  RECT t, b, l;
  SkinCtrl_GetRect(tools, &t);
  SkinCtrl_GetRect(range, &b);
  // The three rectangles are read before anything is shown or moved. With tools ending at 40 and a
  // range bar from 500 to 588, the live list spans 41 to 588 and the playback list 0 to 500.
  SkinCtrl_GetRect(m_pList, &l);
  // The live page's tools sit above the rows, the playback page's time
  // range below them; the rows take the room the other page's bar leaves.
  SkinCtrl_Show(tools, live);
  l.top = live ? t.bottom + 1 : 0;
  SkinCtrl_Show(range, !live);
  l.bottom = live ? b.bottom : b.top;
  SkinCtrl_SetRect(m_pList, l.left, l.top, l.right, l.bottom);
  SkinForm_Repaint(m_pForm);
}
