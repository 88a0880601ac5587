// What the operator does in the picture list: buttons, the pop-up menu,
// row buttons, uploads and the mark tool.
#include <cstring>
#include <ctime>

#include "common/ProtocolHelpers.h"
#include "common/StringConv.h"
#include "core/LaunchPlatformData.h"
#include "core/MainUIMessages.h"
#include "core/TaskInfoMgr.h"
#include "markup/Markup.h"
#include "pictures/CPicListInfoDlg.h"
#include "pictures/CaseDocuments.h"
#include "pictures/PicListRules.h"
#include "pictures/PictureText.h"
#include "pictures/PicturesNotice.h"
#include "pictures/ToolLauncher.h"
#include "pictures/UploadMgr.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"

void CPicListInfoDlg::OnSkinButton(CSkinCtrl* ctrl) {
  // The menu's upload command passes on the result of FindCtrl, which can be null.
  if (ctrl == nullptr) return;
  const std::string name = SkinCtrl_GetName(ctrl);
  if (name == "PicListUpload") {
    // With the KETMO1.4EX tag the case number is asked for first, and the panel's OK button then
    // uploads in mode 0. Otherwise mode 1 starts at once.
    if (GetPreviousVersionTag() != "KETMO1.4EX") UploadSelected(1);
    else ShowUploadPanel(true);
  } else if (name == "PiclstUploadOK") {
    UploadSelected(0);
  } else if (name == "PiclistUploadCancel") {
    ShowUploadPanel(false);
  } else if (name == "PicListClear") {
    ClearAll();
  } else if (name == "PicListOpenDir") {
    OpenSelectedFolders();
  } else {
    // Any other button is taken for a filter choice; SetFilter ignores a negative result.
    SetFilter(FilterOfRadio(name));
  }
}

void CPicListInfoDlg::OnListNotify(const SKIN_LIST_NOTIFY* notify) {
  if (notify == nullptr) return;
  if (notify->kind == SKIN_LIST_RIGHT_CLICK) {
    ShowPopupMenu();
    return;
  }
  // A button of a row: the engine reports the release over it.
  if (notify->kind != SKIN_LIST_BUTTON_UP || notify->control == nullptr || m_pList == nullptr) return;
  // The notification gives a position in the list, which shifts as rows come and go, so it is
  // turned into the lasting row id first.
  const int rowId = SkinRow_GetId(SkinList_GetRow(m_pList, notify->row));
  auto found = m_items.find(rowId);
  if (found == m_items.end()) return;
  const std::string name = SkinCtrl_GetName(notify->control);
  PICLIST_ITEM_INFO& item = found->second;
  if (name == "PiclistItemBtnCancel") {
    if (item.downloadRow == 1) {
      // CancelDownload can erase the record, after which item no longer refers to anything. The
      // return keeps it from being used again.
      CancelDownload(rowId);
      return;
    }
    CUploadMgr::GetInstance()->CancelUpload(rowId);
    item.uploading = 0;
    SetItemState(rowId, PICLIST_STATE_IDLE);
  } else if (name == "PiclistItemBtnReTry") {
    if (item.downloadRow == 1) {
      RetryDownload(rowId);
      return;
    }
    item.uploadProgress = 0;
    // Zero means the upload was taken up again. On any other answer the row keeps its present
    // look, with the retry button where it was.
    if (CUploadMgr::GetInstance()->RetryUpload(rowId) == 0) {
      item.uploading = 1;
      SetItemState(rowId, PICLIST_STATE_BUSY);
    }
  }
}

void CPicListInfoDlg::ShowPopupMenu() {
  if (m_pMenu == nullptr) return;
  bool anyPicture = false;
  bool anyClip = false;
  for (int id : SelectedIds()) {
    auto found = m_items.find(id);
    if (found == m_items.end()) continue;
    (found->second.kind == 1 ? anyClip : anyPicture) = true;
  }
  // Enablement depends on the kinds in the selection: kind 1 counts as a clip, everything else as
  // a picture. When change is not set, the items stay as the last opening left them.
  PICLIST_MENU_STATE state = MenuEnablement(anyPicture, anyClip);
  if (state.change) {
    SkinMenu_EnableItem(m_pMenu, PICLIST_MENU_DOWNLOAD, state.download);
    SkinMenu_EnableItem(m_pMenu, PICLIST_MENU_PLAY, state.play);
    SkinMenu_EnableItem(m_pMenu, PICLIST_MENU_MARK, state.mark);
  }
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  MONITORINFO monitor;
  // GetMonitorInfoA needs the size filled in before the call.
  monitor.cbSize = sizeof(monitor);
  bool leftEdge = GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor) &&
                  monitor.rcMonitor.left <= 0;
  // The menu opens one pixel beside the cursor, on a side chosen by the monitor. At x = 100 on a
  // monitor starting at 0 it opens at 99; at x = 2000 on one starting at 1920 it opens at 2001.
  SkinMenu_TrackPopup(m_pMenu, 0, leftEdge ? cursor.x - 1 : cursor.x + 1, cursor.y, GetSafeHwnd());
}

void CPicListInfoDlg::OnMenuCommand(int id) {
  // The ids are collected before anything runs, because removing or downloading changes the list
  // during the loops. Each action looks its id up again, so a row removed by an earlier step is
  // skipped.
  const std::vector<int> selected = SelectedIds();
  switch (id) {
    case PICLIST_MENU_OPEN_DIR: OpenSelectedFolders(); break;
    case PICLIST_MENU_UPLOAD: OnSkinButton(FindCtrl("PicListUpload")); break;
    case PICLIST_MENU_DOWNLOAD:
      for (int row : selected) DownloadAroundPicture(row);
      break;
    case PICLIST_MENU_PLAY:
      // Only the first selected row is played. The record is posted as a heap copy, since the
      // message is handled later, when the row may already be gone.
      if (!selected.empty() && m_items.count(selected.front()) != 0 && m_pParent != nullptr) {
        ::PostMessageA(m_pParent->GetSafeHwnd(), WM_OPEN_LOCAL_FILE,
                       reinterpret_cast<WPARAM>(new PICLIST_ITEM_INFO(m_items[selected.front()])), 0);
      }
      break;
    case PICLIST_MENU_REMOVE:
      for (int row : selected) RemoveItem(row);
      break;
    case PICLIST_MENU_MARK:
      for (int row : selected) StartMarkTool(row);
      break;
    default: break;
  }
}

void CPicListInfoDlg::OnUploadProgress(int rowId, int percent) {
  auto found = m_items.find(rowId);
  // A report can arrive after its row was removed, and it is then dropped.
  if (found == m_items.end()) return;
  found->second.uploadProgress = percent;
  SetItemState(rowId, PICLIST_STATE_BUSY);
}

void CPicListInfoDlg::OnUploadResult(int rowId, int code) {
  auto found = m_items.find(rowId);
  if (found == m_items.end()) return;
  // Cleared for success and failure alike, since a row marked as uploading is passed over by the
  // next upload.
  found->second.uploading = 0;
  if (code == 0) found->second.uploaded = 1;
  SetItemState(rowId, code == 0 ? PICLIST_STATE_UPLOADED : PICLIST_STATE_FAILED);
}

// Counts the units UploadSelected will step through, so the skipping here must match UploadItem.
// With rows 5, 6 and 9 selected and 6 the partner of 5, the total is 2; with the KETMO1.4EX tag
// each row counts and it is 3.
int CPicListInfoDlg::CountUploadable(const std::vector<int>& selected) const {
  int total = 0;
  const bool direct = GetPreviousVersionTag() == "KETMO1.4EX";
  for (size_t i = 0; i < selected.size(); ++i) {
    auto found = m_items.find(selected[i]);
    if (found == m_items.end() || found->second.uploading == 1) continue;
    ++total;
    // A picture and its partner right behind it go as one unit.
    if (!direct && i + 1 < selected.size() && selected[i + 1] == found->second.associatedId) ++i;
  }
  return total;
}

void CPicListInfoDlg::UploadSelected(int mode) {
  const std::string caseNumber = SkinCtrl_GetText(FindCtrl("EditPiclistUpload"));
  // Only mode 0 insists on a case number. Mode 1 makes a name from the time instead and counts the
  // units; in mode 0 the total stays 0.
  if (mode == 0 && caseNumber.empty()) {
    ShowPicturesNotice(Utf8ToAnsi("上传图片案件编号不能为空!"));
    return;
  }
  const std::vector<int> selected = SelectedIds();
  if (selected.empty()) {
    ShowPicturesNotice(Utf8ToAnsi("列表中没有被选中的图片!"));
    return;
  }
  std::string name;
  int total = 0;
  if (mode == 1) {
    name = LocalTimeStamp("Kavrel_");
    total = CountUploadable(selected);
  }
  int index = 0;
  for (size_t at = 0; at < selected.size(); ++at) {
    auto found = m_items.find(selected[at]);
    if (found == m_items.end() || found->second.uploading == 1) continue;
    ++index;
    // UploadItem returns the last position it used, and the loop's own step moves past it. A pair
    // at 0 and 1 returns 1, so the next round starts at 2.
    at = UploadItem(selected, at, caseNumber, name, index, total);
  }
}

size_t CPicListInfoDlg::UploadItem(const std::vector<int>& selected, size_t at, const std::string& caseNumber,
                                   const std::string& name, int index, int total) {
  // The caller has checked that the id exists; for an unknown one the map would create an empty
  // record here.
  PICLIST_ITEM_INFO& item = m_items[selected[at]];
  if (GetPreviousVersionTag() == "KETMO1.4EX") {
    // Set before the task is handed over, because OnUploadResult clears it again when the task is
    // refused.
    item.uploading = 1;
    int code = CUploadMgr::GetInstance()->AddUploadTask(JoinFilePath(item.folder, item.fileName), caseNumber,
                                                        item.kind, GetSafeHwnd(), item.id, item.indexCode,
                                                        {item.associatedId}, item.time, 0);
    if (code != 0) OnUploadResult(item.id, code);
    return at;
  }
  // The partner counts only if it is the very next one selected. Elsewhere in the selection it
  // becomes a unit of its own.
  const bool pair = at + 1 < selected.size() && selected[at + 1] == item.associatedId;
  auto partner = pair ? m_items.find(selected[at + 1]) : m_items.end();
  if (total > 0) {
    CUploadMgr::GetInstance()->StartLabelTool(&item, partner != m_items.end() ? &partner->second : nullptr, name,
                                              index, total);
  }
  return pair ? at + 1 : at;
}

void CPicListInfoDlg::StartMarkTool(int rowId) {
  auto found = m_items.find(rowId);
  if (found == m_items.end()) return;
  const PICLIST_ITEM_INFO& item = found->second;
  if (item.kind == 1) {
    ShowPicturesNotice(Utf8ToAnsi("不能标注视频文件！"));
    return;
  }
  // The tool's path is looked up once and then kept. While it is empty, each call looks again, so
  // a tool installed in the meantime is found without a restart.
  if (m_strMarkToolPath.empty()) m_strMarkToolPath = GetProtocolExePath("Yostrel\\shell\\open\\command");
  if (m_strMarkToolPath.empty()) {
    ShowPicturesNotice(Utf8ToAnsi("请先安装标注工具！"));
    return;
  }
  const std::string full = ReduceDoubledBackslashes(item.folder + "\\" + item.fileName);
  const std::string sidecar = full + ".xml";
  // An existing sidecar is left alone, which preserves what it already holds. If a new one can't
  // be written, the tool still starts, only without the -sx argument.
  if (!IsFileExist(LocalPath(sidecar).c_str(), true)) {
    TASK_BEGIN_INFO camera;
    CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(item.indexCode, camera);
    const std::string text = BuildMarkSidecar(item.time, camera);
    if (FILE* file = std::fopen(LocalPath(sidecar).c_str(), "w+")) {
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
    }
  }
  std::vector<std::string> args = {"-T", "-sf", full};
  if (IsFileExist(LocalPath(sidecar).c_str(), true)) {
    args.push_back("-sx");
    args.push_back(sidecar);
  }
  // ExID carries the row id and -h this window's handle. OnCopyData reads a row id in the same
  // form, the digits after a colon.
  for (const std::string& more : {std::string("-dx"), full + ".xml", std::string("-ex"),
                                  "ExID:" + std::to_string(rowId), std::string("-h"),
                                  std::to_string(static_cast<unsigned long>(GetSafeHwnd()))}) {
    args.push_back(more);
  }
  StartProgram(m_strMarkToolPath, args);
}

void CPicListInfoDlg::ReloadThumbnail(int rowId) {
  auto found = m_items.find(rowId);
  if (found == m_items.end()) return;
  if (CSkinCtrl* thumb = RowCtrl(rowId, "PicShowArea")) {
    // The path is the same as before; setting it again makes the control take the picture from the
    // file once more.
    SkinCtrl_SetImageFile(thumb, LocalPath(found->second.thumbnailPath).c_str());
    if (m_pList != nullptr) SkinList_Refresh(m_pList);
  }
}

LRESULT CPicListInfoDlg::OnCopyData(const COPYDATASTRUCT* data) {
  if (data == nullptr) return 0;
  if (data->dwData == 3) {
    // Only a block of exactly the record's size is read as one. Another size is ignored but still
    // answered with 1.
    if (data->cbData == sizeof(SNAP_FILE_INFO)) AddSnapInfo(*static_cast<const SNAP_FILE_INFO*>(data->lpData));
    return 1;
  }
  std::string text(static_cast<const char*>(data->lpData), data->cbData);
  // Cuts the text at the first zero byte, so padding behind the document doesn't reach the parser.
  text.resize(strnlen(text.c_str(), text.size()));
  CMarkup doc;
  if (!doc.SetDoc(text) || !doc.FindElem("ResultMsg")) return 0;
  doc.IntoElem();
  // The search runs forward from the last element found, so SrcApp has to come before Expand in
  // the message.
  if (!doc.FindElem("SrcApp") || doc.GetData() != "YOSTR" || !doc.FindElem("Expand")) return 0;
  const std::string expand = doc.GetData();
  size_t colon = expand.find(':');
  if (colon == std::string::npos) return 0;
  const std::string digits = expand.substr(colon + 1);
  // Digits alone, and at most nine, keep stoi from throwing. "ExID:12" reloads row 12, while
  // "ExID:" and "ExID:1a" are refused.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) return 0;
  ReloadThumbnail(std::stoi(digits));
  return 1;
}
