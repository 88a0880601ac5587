/*
 * Keeps the records of pictures and recordings in m_items and mirrors them as skin rows grouped by
 * camera. A new snapshot is stored first and then announced by a posted message, whose handler
 * archives it, shows the toast and inserts the row. Progress and results also arrive as messages
 * carrying a row id, and SetItemState turns them into the look of the row. A record may exist
 * without a row, so handlers look the id up again and ignore one that is gone.
 */
#include "pictures/CPicListInfoDlg.h"

#include <cstring>
#include <set>

#include "common/AdmitMessages.h"
#include "common/StringConv.h"
#include "core/LaunchPlatformData.h"
#include "core/MainUIMessages.h"
#include "core/TaskInfoMgr.h"
#include "protocol/WorkCmd.h"
#include "protocol/WorkResultMsg.h"
#include "core/WorkProcessMgr.h"
#include "dialogs/AutoNotifyWnd.h"
#include "dialogs/DialogMessages.h"
#include "mirrel/mirrel.h"
#include "pictures/PicListRules.h"
#include "pictures/PictureText.h"
#include "pictures/UploadMgr.h"
#include "pictures/WorkArchive.h"
#include "solvind32/Solvind32.h"
#include "winapi/process.h"
#include "winapi/winuser.h"

namespace {

// SetItemState addresses these by position, 0 to 5: progress, name, retry, cancel, result,
// uploaded. Changing the order means changing it there too.
constexpr const char* kRowControls[] = {"PorcessPiclistItem", "StaticPicName", "PiclistItemBtnReTry",
                                        "PiclistItemBtnCancel", "PicListStaticDownRes", "PiclistItemUpload"};

void SetHeight(CSkinCtrl* ctrl, int height) {
  if (ctrl == nullptr) return;
  RECT r;
  SkinCtrl_GetRect(ctrl, &r);
  SkinCtrl_SetRect(ctrl, r.left, r.top, r.right, r.top + height);
}

void Show(CSkinCtrl* ctrl, bool show) {
  if (ctrl != nullptr) SkinCtrl_Show(ctrl, show);
}

}  // namespace

CPicListInfoDlg::CPicListInfoDlg(CWnd* parent) : m_pParent(parent) {}

// The window goes while the object is still of this class, so WM_DESTROY still reaches the
// WindowProc below and frees the toast.
CPicListInfoDlg::~CPicListInfoDlg() { DestroyList(); }

HWND CPicListInfoDlg::CreateList(HWND parent) {
  // A second call returns the existing window and ignores the parent it is given.
  if (GetSafeHwnd() != 0) return GetSafeHwnd();
  if (parent != 0) m_pParent = CWnd::FromHandle(parent);
  RECT r{0, 0, 240, 588};
  DWORD style = (m_pParent != nullptr ? WS_CHILD : WS_POPUP) | WS_CLIPCHILDREN;
  if (!CreateEx(0, nullptr, "InfoWndPicList", style, r, m_pParent, 109)) return 0;
  // Called by hand because WindowProc has no case for creation; the handle must already be valid
  // here.
  OnCreate();
  return GetSafeHwnd();
}

void CPicListInfoDlg::DestroyList() {
  if (GetSafeHwnd() == 0) return;
  DestroyWindow();
}

void CPicListInfoDlg::OnCreate() {
  // The worker's reports on the downloads of the list's rows.
  AdmitMessages(GetSafeHwnd(), {WM_DOWNLOAD_PROGRESS, WM_DOWNLOAD_TOOL_RESULT});
  // The form comes first because FindCtrl returns null without it, and the list comes before
  // ShowUploadPanel, which does nothing while m_pList is null.
  m_pForm = Skin_AttachForm("InfoWndPicList", GetSafeHwnd());
  m_pList = FindCtrl("PicInfoList");
  m_pMenu = Skin_FindMenu(Skin_GetCurrent(), "PopupMenuPicList");
  if (CSkinCtrl* all = FindCtrl("PiclistRbtnAll")) SkinRadio_SetCheck(all, 1);
  // The bottom bar's buttons show until an upload asks for the case number.
  ShowUploadPanel(false);
  m_pToast = new CAutoNotifyWnd(this);
  m_pToast->Create(IDD_AUTO_NOTIFY_DLG, this);
}

CSkinCtrl* CPicListInfoDlg::FindCtrl(const char* name) const {
  return m_pForm != nullptr ? SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, name, true) : nullptr;
}

int CPicListInfoDlg::GroupOf(const std::string& indexCode) const {
  auto found = m_cameraGroups.find(indexCode);
  return found == m_cameraGroups.end() ? -1 : found->second;
}

// Finds a row through its record and the camera's group, so it works only while the record is in
// m_items. A row must therefore be taken off the list before its record is erased. A null name
// asks for the row itself.
CSkinCtrl* CPicListInfoDlg::RowCtrl(int rowId, const char* name) const {
  auto item = m_items.find(rowId);
  if (m_pList == nullptr || item == m_items.end()) return nullptr;
  CSkinCtrl* row = SkinList_FindGroupItem(m_pList, GroupOf(item->second.indexCode), rowId);
  if (row == nullptr) return nullptr;
  return name == nullptr ? row : SkinCtrl_FindChild(row, name);
}

LRESULT CPicListInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // The case ends in a break, not a return, so the base class handles the destruction as well.
      CUploadMgr::ReleaseInstance();
      if (m_pToast != nullptr) {
        m_pToast->DestroyWindow();
        delete m_pToast;
        m_pToast = nullptr;
      }
      break;
    case WM_SIZE: return 0;
    case WM_COPYDATA: return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_PICLIST_PICTURE_ADD: OnPictureAdd(static_cast<int>(wParam)); return 0;
    case WM_SKIN_CLICKED: OnSkinButton(reinterpret_cast<CSkinCtrl*>(wParam)); return 0;
    case WM_SKIN_LIST_NOTIFY: OnListNotify(reinterpret_cast<const SKIN_LIST_NOTIFY*>(lParam)); return 0;
    case WM_SKIN_MENU_COMMAND: OnMenuCommand(static_cast<int>(wParam)); return 0;
    case WM_UPLOAD_PROGRESS: OnUploadProgress(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case WM_UPLOAD_RESULT: OnUploadResult(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case WM_DOWNLOAD_PROGRESS: OnDownloadProgress(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case WM_DOWNLOAD_TOOL_RESULT: OnDownloadToolResult(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Builds the record from the fixed-size fields, which are read with a length limit because they
// may fill their arrays without a terminator. Returns the new row id, or -1 when the path can't be
// split; the id used up by a failed call is not given out again.
int CPicListInfoDlg::AddSnapInfo(const SNAP_FILE_INFO& file) {
  PICLIST_ITEM_INFO item;
  item.id = m_nNextId++;
  item.kind = file.clipFlag;
  item.time = file.beginTime;
  item.secondTime = file.value532;
  item.indexCode = std::string(file.camera, strnlen(file.camera, sizeof file.camera));
  item.extra = std::string(file.gatewayTag, strnlen(file.gatewayTag, sizeof file.gatewayTag));
  if (item.kind == 1) item.duration = file.endTime - file.beginTime;
  std::string full;
  SnapRecordPaths(std::string(file.folder, strnlen(file.folder, sizeof file.folder)),
                  std::string(file.fileName, strnlen(file.fileName, sizeof file.fileName)), full, item.thumbnailPath);
  if (!SplitFilePath(full, item.folder, item.fileName)) {
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,====> [%s] is not a path value", __LINE__,
                 "CPicListInfoDlg::Fun_AddSnapInfo", full.c_str());
    return -1;
  }
  // The task id names the row this file belongs with. If row 4 is listed and a file arrives with
  // task id 4 as row 5, then 4 points to 5 and 5 to 4. An unknown task id leaves the new row
  // single.
  auto partner = m_items.find(file.taskId);
  if (file.taskId != -1 && partner != m_items.end()) {
    item.associatedId = partner->second.id;
    partner->second.associatedId = item.id;
  }
  m_items[item.id] = item;
  // The record has to be stored before this, since the handler finds it by id. The caller gets the
  // id back before the row is on the list.
  PostMessage(WM_PICLIST_PICTURE_ADD, item.id, 0);
  return item.id;
}

void CPicListInfoDlg::OnPictureAdd(int rowId) {
  auto found = m_items.find(rowId);
  if (found == m_items.end()) return;
  const PICLIST_ITEM_INFO item = found->second;
  AddFileToWorkArchive(item.folder, item.fileName, item.kind, item.time, item.indexCode);
  TASK_BEGIN_INFO camera;
  CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(item.indexCode, camera);
  if (m_pToast != nullptr) m_pToast->ShowFileNotify(camera.cameraName, JoinFilePath(item.folder, item.fileName));
  AddItemToList(rowId);
}

void CPicListInfoDlg::AddItemToList(int rowId) {
  auto found = m_items.find(rowId);
  if (found == m_items.end() || m_pList == nullptr) return;
  PICLIST_ITEM_INFO& item = found->second;
  int group = GroupOf(item.indexCode);
  // A known number is not enough: RemoveFromList can drop an empty group while m_cameraGroups
  // still holds its number. The camera then gets a fresh number, which replaces the old one.
  if (group < 0 || SkinList_FindGroup(m_pList, group) == nullptr) {
    TASK_BEGIN_INFO camera;
    CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(item.indexCode, camera);
    group = m_nNextGroup++;
    SkinList_AddGroup(m_pList, group, camera.cameraName);
    m_cameraGroups[item.indexCode] = group;
  }
  // New rows go to the top, but a row with a partner goes directly below it: with the partner at
  // index 2 the position is 3. A partner that isn't in this group leaves the position at 0.
  int position = 0;
  if (item.associatedId >= 0) {
    const int count = SkinList_GetGroupItemCount(m_pList, group);
    for (int i = 0; i < count; ++i) {
      if (SkinRow_GetId(SkinList_GetGroupItem(m_pList, group, i)) == item.associatedId) position = i + 1;
    }
  }
  SkinList_InsertGroupItem(m_pList, group, rowId, position);
  if (CSkinCtrl* thumb = RowCtrl(rowId, "PicShowArea")) SkinCtrl_SetImageFile(thumb, LocalPath(item.thumbnailPath).c_str());
  if (CSkinCtrl* name = RowCtrl(rowId, "StaticPicName")) {
    SetCtrlText(name, item.fileName.c_str());
    SkinCtrl_SetTooltip(name, item.fileName.c_str());
  }
  Show(RowCtrl(rowId, "PiclistItemRec"), item.kind == 1);
  Show(RowCtrl(rowId, "PiclistItemRecCover"), item.kind == 1);
  // The look, filter and marks are set after the insertion, because each of them reaches the
  // controls through RowCtrl.
  SetItemState(rowId, PICLIST_STATE_IDLE);
  ApplyFilter(rowId);
  UpdateAssocMarks(rowId);
  SkinList_Refresh(m_pList);
}

void CPicListInfoDlg::SetItemState(int rowId, int state) {
  auto found = m_items.find(rowId);
  if (found == m_items.end()) return;
  const PICLIST_ITEM_INFO& item = found->second;
  // A download that has reached 100 leaves the list instead of being redrawn. The partner loses
  // its marks, and the camera's group stays even if it is now empty. The record is left for
  // OnDownloadProgress to erase once it has used it.
  if (state == PICLIST_STATE_BUSY && item.downloadRow == 1 && item.downloadProgress == 100) {
    HideAssocMarks(item.associatedId);
    RemoveFromList(rowId, false);
    return;
  }
  const PICLIST_ROW_LOOK look = RowStateLook(state);
  CSkinCtrl* controls[6];
  for (size_t i = 0; i < 6; ++i) controls[i] = RowCtrl(rowId, kRowControls[i]);
  Show(controls[0], look.progress);
  SetHeight(controls[1], look.nameHeight);
  Show(controls[2], look.retry);
  Show(controls[3], look.cancel);
  Show(controls[4], look.result);
  Show(controls[5], look.uploaded);
  if (look.progress && controls[0] != nullptr) {
    // One bar serves both kinds of work; downloadRow decides which percentage it shows.
    SkinProgress_SetPos(controls[0], item.downloadRow == 1 ? item.downloadProgress : item.uploadProgress);
  }
  if (m_pList != nullptr) SkinList_Refresh(m_pList);
}

void CPicListInfoDlg::SetFilter(int filter) {
  // A negative filter changes nothing, and neither does the one already in force.
  if (filter < 0 || filter == m_nFilter) return;
  m_nFilter = filter;
  for (const auto& [id, item] : m_items) ApplyFilter(id);
  if (m_pList != nullptr) SkinList_Refresh(m_pList);
}

void CPicListInfoDlg::ApplyFilter(int rowId) {
  auto found = m_items.find(rowId);
  CSkinCtrl* row = RowCtrl(rowId, nullptr);
  if (found == m_items.end() || row == nullptr) return;
  SkinCtrl_Show(row, !FilterHides(m_nFilter, found->second.kind));
}

void CPicListInfoDlg::UpdateAssocMarks(int rowId) {
  auto found = m_items.find(rowId);
  if (found == m_items.end()) return;
  const int partner = found->second.associatedId;
  auto other = m_items.find(partner);
  // Marks join two rows of one group, so both records must exist and belong to the same camera.
  if (partner < 0 || other == m_items.end() || other->second.indexCode != found->second.indexCode) return;
  // The second pass swaps the roles, so each row gets the marks that fit its own side of the pair.
  for (auto [id, peer] : {std::pair<int, int>{rowId, partner}, std::pair<int, int>{partner, rowId}}) {
    PICLIST_ASSOC_MARKS marks = AssocMarks(id, peer);
    Show(RowCtrl(id, "PiclistItemAssoUp"), marks.up);
    Show(RowCtrl(id, "PiclistItemAssoDown"), marks.down);
  }
}

// Can be called for a row without a partner: RowCtrl finds nothing for -1 and Show ignores null.
void CPicListInfoDlg::HideAssocMarks(int rowId) {
  Show(RowCtrl(rowId, "PiclistItemAssoUp"), false);
  Show(RowCtrl(rowId, "PiclistItemAssoDown"), false);
}

// Takes away the row only. The record stays because the group is found through its camera code, so
// callers erase it afterwards.
void CPicListInfoDlg::RemoveFromList(int rowId, bool dropEmptyGroup) {
  auto found = m_items.find(rowId);
  if (found == m_items.end() || m_pList == nullptr) return;
  const int group = GroupOf(found->second.indexCode);
  SkinList_RemoveItemById(m_pList, rowId);
  if (dropEmptyGroup && group >= 0 && SkinList_FindGroup(m_pList, group) != nullptr &&
      SkinList_GetGroupItemCount(m_pList, group) == 0) {
    SkinList_RemoveGroup(m_pList, group);
  }
  SkinList_Refresh(m_pList);
}

void CPicListInfoDlg::RemoveItem(int rowId) {
  auto found = m_items.find(rowId);
  if (found == m_items.end()) return;
  // Running work is stopped while the record still tells which kind it is. The partner's marks and
  // the row follow, and the record goes last.
  if (found->second.downloadRow == 1) SendStopDownload(rowId);
  if (found->second.uploading == 1) CUploadMgr::GetInstance()->CancelUpload(rowId);
  HideAssocMarks(found->second.associatedId);
  RemoveFromList(rowId, true);
  m_items.erase(rowId);
}

// Cancels the work of each record before dropping them all. Ids are not restarted, so a late
// report for a cleared row can't hit a newer one. The group numbers stay too, and AddItemToList
// checks them before use.
void CPicListInfoDlg::ClearAll() {
  for (const auto& [id, item] : m_items) {
    if (item.uploading == 1) CUploadMgr::GetInstance()->CancelUpload(id);
    if (item.downloadRow == 1) SendStopDownload(id);
  }
  m_items.clear();
  if (m_pList != nullptr) {
    SkinList_DeleteAllItems(m_pList);
    SkinList_Refresh(m_pList);
  }
}

std::vector<int> CPicListInfoDlg::SelectedIds() const {
  std::vector<int> ids;
  if (m_pList == nullptr) return ids;
  for (int i = SkinList_GetFirstSelected(m_pList); i >= 0; i = SkinList_GetNextSelected(m_pList, i)) {
    int id = SkinRow_GetId(SkinList_GetRow(m_pList, i));
    // Rows with a negative id have no record behind them and are left out.
    if (id >= 0) ids.push_back(id);
  }
  return ids;
}

void CPicListInfoDlg::OpenSelectedFolders() {
  std::set<std::string> opened;
  for (int id : SelectedIds()) {
    auto found = m_items.find(id);
    // The set lets each folder through once: three selected pictures from one folder open a single
    // window.
    if (found == m_items.end() || found->second.folder.empty() || !opened.insert(found->second.folder).second) continue;
    ShellExecuteA(GetSafeHwnd(), "open", LocalPath(found->second.folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
}

void CPicListInfoDlg::ShowUploadButton(bool show) { Show(FindCtrl("PicListUpload"), show); }

void CPicListInfoDlg::ShowUploadPanel(bool show) {
  CSkinCtrl* panel = FindCtrl("PiclistUploadWnd");
  CSkinCtrl* bar = FindCtrl("PicListBottomBar");
  // Without all three controls nothing is switched, so the bar is never hidden with no panel to
  // replace it.
  if (m_pList == nullptr || panel == nullptr || bar == nullptr) return;
  RECT list, edge;
  SkinCtrl_GetRect(m_pList, &list);
  // The list is stretched or cut to end where the part about to show begins. With the panel's top
  // at 500 and the bar's at 550, showing the panel moves the list's bottom edge from 550 to 500.
  SkinCtrl_GetRect(show ? panel : bar, &edge);
  SkinCtrl_SetRect(m_pList, list.left, list.top, list.right, edge.top);
  SkinCtrl_Show(bar, !show);
  SkinCtrl_Show(panel, show);
  // The case number field is filled from the launch data at every opening, which overwrites what
  // was typed before.
  if (show) SkinEdit_SetText(FindCtrl("EditPiclistUpload"), GetLaunchPlatformData().archiveCode);
  SkinForm_Repaint(m_pForm);
}
