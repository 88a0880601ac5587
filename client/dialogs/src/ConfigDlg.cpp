/*
 * Edits the client's settings on five pages: snapshots and recording, playback, hot keys, the mini
 * window and voice. ShowConfig copies each settings block from CClientConfigMgr into the controls,
 * and nothing goes back until OnBtnOK. That method checks the mini window's size, stores the
 * pages, tells the main window, saves, and then tells the worker. Cancel and close just hide the
 * dialog, so its controls live on and the next ShowConfig overwrites abandoned edits. The Show and
 * Store methods of a page mirror each other, so a change to how a value is mapped has to be made
 * in both.
 */
#include "dialogs/ConfigDlg.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codepage/codepage.h"
#include "core/ClientConfigMgr.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "dialogs/DialogMessages.h"
#include "dialogs/MyMessageBox.h"
#include "mfc/ShellFolder.h"
#include "solvind32/Solvind32.h"

namespace {

// The page numbers index kPageButtons and kPagePanels, so the two name tables must keep this
// order.
constexpr int kPageSnap = 0;
constexpr int kPageCommon = 1;
constexpr int kPageHotKey = 2;
constexpr int kPageMiniUI = 3;
constexpr int kPageOther = 4;
constexpr const char* kPageButtons[] = {"RadioBoxSnapRec", "RadioBoxComCfg", "RadioBoxHotCfg", "RadioBoxMiniUI",
                                        "RadioBoxOther"};
constexpr const char* kPagePanels[] = {"UIFormRight", "UIFormRightNarmal", "UIFormRightHotKey", "UIFormRightMiniUI",
                                       "UIFormOtherUI"};

constexpr int kMaxMiniUIWidth = 3840;
constexpr int kMaxMiniUIHeight = 2160;
// Unsigned 32-bit on purpose: the largest size, 2048 MiB, is 2147483648 bytes, which fits here but
// not in a signed 32-bit int.
constexpr uint32_t kMiB = 1048576;
// Same order as the items FillCombos adds to the packet size list, because the list index is used
// directly as an index here.
constexpr uint32_t kPacketMiB[] = {128, 256, 512, 1024, 2048};
constexpr int kPacketIndexFallback = 2;  // 512 MiB

// The seek-back row, hidden in the compact form, and the rows below it.
constexpr const char* kSeekBackControls[] = {"StaticSeekPreTimePic", "StaticSeekPreTime", "EditSeekPreTime",
                                             "StaticSeekPreMark"};
constexpr const char* kRowsBelowSeekBack[] = {"StaticPreBuffer", "ComboBoxBufSpeed", "StaticPreBufferMark",
                                              "StaticSynPlayWait", "CheckBoxSynPlayWait"};
constexpr int kMiniModeShift = 32;

std::string Gbk(const char* utf8) { return codepage::Utf8ToGbk(utf8); }

// Picks the smallest listed size that holds the stored one: 300 MiB gives index 2, the 512 MiB
// entry. Part of a MiB is dropped first, and anything from 1025 MiB up falls to the last entry.
int PacketIndex(uint32_t bytes) {
  const uint32_t mib = bytes / kMiB;
  for (int i = 0; i < 4; ++i) {
    if (mib <= kPacketMiB[i]) return i;
  }
  return 4;
}

// A folder keeps the separator it is written with; a Windows-style path or a
// bare name gets the backslash the stored settings use.
template <size_t N>
void StoreFolder(char (&field)[N], std::string text) {
  // "/home/u/pic" becomes "/home/u/pic/", "D:\pic" becomes "D:\pic\" and a bare "pic" becomes
  // "pic\". An empty text stays empty rather than turning into a lone separator.
  if (!text.empty() && text.back() != '\\' && text.back() != '/') {
    const bool slashes = text.find('/') != std::string::npos && text.find('\\') == std::string::npos;
    text += slashes ? '/' : '\\';
  }
  codepage::CopyField(field, text);
}

}  // namespace

BEGIN_MESSAGE_MAP(CConfigDlg, CDialog)
  ON_MESSAGE(WM_SKIN_CLICKED, &CConfigDlg::OnSkinClick)
END_MESSAGE_MAP()

CConfigDlg::CConfigDlg(CWnd* parent) : CDialog(IDD_CONFIG_DLG, parent) {}

CSkinCtrl* CConfigDlg::Find(const char* name) const {
  return SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, name, true);
}

BOOL CConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pForm = Skin_AttachForm("ConfigWindow", m_hWnd);
  if (m_pForm == nullptr) return FALSE;
  // The controls must be found before the lists are filled and a page is shown, since those steps
  // use the stored pointers.
  FindControls();
  FillCombos();
  // A starting choice for the live buffer mode; ShowCommonPage replaces it when the stored mode is
  // in range.
  SkinRadio_SetCheck(m_pRadioPlayReal[1], 1);
  ShowPage(m_pPageButton[kPageCommon]);
  return TRUE;
}

void CConfigDlg::FindControls() {
  for (int i = 0; i < kPageCount; ++i) {
    m_pPageButton[i] = Find(kPageButtons[i]);
    m_pPagePanel[i] = Find(kPagePanels[i]);
  }
  m_pEditPicPath = Find("EditPicPath");
  m_pComboFormat = Find("ComboBoxFormat");
  m_pCheckPicFrame = Find("CheckBox46");
  m_pEditSnapInterval = Find("EditSnapInterval");
  m_pEditSnapCount = Find("EditSnapCount");
  m_pEditRecordPath = Find("EditRecordPath");
  m_pComboPacketSize = Find("ComboBoxPacketSize");
  m_pBtnPicPath = Find("ButtonPicPathBrowes");
  m_pBtnRecordPath = Find("ButtonRecrodBrows");
  m_pRadioSkinBlue = Find("RadioSkinBlue");
  m_pRadioSkinBlack = Find("RadioSkinBlack");
  m_pEditSeekPreTime = Find("EditSeekPreTime");
  m_pComboBufSpeed = Find("ComboBoxBufSpeed");
  // The array index is the liveBufferMode value itself, so these three must stay in this order.
  m_pRadioPlayReal[0] = Find("RadioReal");
  m_pRadioPlayReal[1] = Find("RadioNarmal");
  m_pRadioPlayReal[2] = Find("RadioSmooth");
  m_pCheckIgnoreHead = Find("CheckBoxIgnoreHead");
  m_pCheckSynPlayWait = Find("CheckBoxSynPlayWait");
  m_pComboTransMode = Find("ComboBoxTramsMode");
  m_pEditHotKeySnap = Find("EditHotKeySnap");
  m_pEditHotKeyRec = Find("EditHotKeyRec");
  m_pCheckMiniUIEnable = Find("CheckBoxMiniUIEnbale");
  m_pEditMiniUIWid = Find("EditMiniUIWid");
  m_pEditMiniUIHeight = Find("EditMiniUIHeight");
  m_pCheckFixCtrlBar = Find("CheckBoxFixCtrlBar");
  m_pCheckFixToolBar = Find("CheckBoxFixToolBar");
  m_pCheckMultiMini = Find("CheckBoxMultiMiniUIEnbale");
  m_pCheckMultiMiniToolBar = Find("CheckBoxMultiMiniToolBar");
  m_pCheckTopMost = Find("CheckBoxTopMost");
  m_pCheckTalk = Find("CheckTalk");
  m_pEditVoicePath = Find("EditVoicePath");
  m_pBtnVoicePath = Find("BtnVoicePath");
  m_pBtnDefault = Find("ButtonDefault");
  m_pBtnOK = Find("ConfigButtonOK");
  m_pBtnCancel = Find("ConfigButtonCancel");
  m_pBtnClose = Find("ConfigClose");
}

// The order of the items is part of the stored format. Speed is saved as index + 1, picture format
// as 0 or 1, and packet size through kPacketMiB. The transport is saved as its text, so its
// position does not matter.
void CConfigDlg::FillCombos() {
  for (const char* item : {"低速", "中速", "高速"}) SkinCombo_AddItem(m_pComboBufSpeed, Gbk(item).c_str());
  for (const char* item : {"UDP", "TCP"}) SkinCombo_AddItem(m_pComboTransMode, item);
  for (const char* item : {"JPEG", "BMP"}) SkinCombo_AddItem(m_pComboFormat, item);
  for (const char* item : {"128M", "256M", "512M", "1G", "2G"}) SkinCombo_AddItem(m_pComboPacketSize, item);
}

void CConfigDlg::ShowPage(CSkinCtrl* pageButton) {
  for (int i = 0; i < kPageCount; ++i) {
    const bool shown = m_pPageButton[i] == pageButton;
    // Besides showing which page is open, the radio state is what FillDefaults reads to decide
    // which page to reset.
    SkinRadio_SetCheck(m_pPageButton[i], shown ? 1 : 0);
    SkinCtrl_Show(m_pPagePanel[i], shown);
  }
}

// Loads every page, not just the open one, because OK stores all of them together.
void CConfigDlg::ShowConfig() {
  CClientConfigMgr* config = CClientConfigMgr::GetInstance();
  SNAP_CONFIG_INFO snap;
  config->GetSnapConfig(snap);
  ShowSnapPage(snap);
  PLAY_CONFIG_INFO play;
  config->GetPlayConfig(play);
  ShowCommonPage(play);
  HOTKEY_CONFIG_INFO hotKeys;
  config->GetHotKeys(hotKeys);
  ShowHotKeyPage(hotKeys);
  MINIUI_CONFIG_INFO miniUI;
  config->GetMiniUIConfig(miniUI);
  ShowMiniUIPage(miniUI);
  VOICE_CONFIG_INFO voice;
  config->GetVoiceConfig(voice);
  ShowVoicePage(voice);
  ShowWindow(SW_SHOW);
  CenterWindow();
}

// Hides the seek-back row and closes the gap it leaves. The shift is relative to where the rows
// are now, so this is meant to run once per dialog: a second call would move them up by another 32
// pixels.
void CConfigDlg::SetMiniMode() {
  for (const char* name : kSeekBackControls) SkinCtrl_Show(Find(name), false);
  for (const char* name : kRowsBelowSeekBack) {
    CSkinCtrl* ctrl = Find(name);
    RECT rc{};
    SkinCtrl_GetRect(ctrl, &rc);
    // Top and bottom move by the same amount, so the height is kept: a row at 200 to 220 goes to
    // 168 to 188.
    SkinCtrl_SetRect(ctrl, rc.left, rc.top - kMiniModeShift, rc.right, rc.bottom - kMiniModeShift);
  }
}

void CConfigDlg::SetEditValue(CSkinCtrl* edit, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SkinEdit_SetText(edit, text);
}

// Text that is not a number reads as 0, and digits followed by other characters give the leading
// number.
int CConfigDlg::EditValue(CSkinCtrl* edit) const { return std::atoi(SkinCtrl_GetText(edit).c_str()); }

void CConfigDlg::SetChecked(CSkinCtrl* ctrl, int flag) { SkinCtrl_SetCheck(ctrl, flag != 0 ? 1 : 0); }

// Reduces the control's state to 0 or 1, so any state other than checked is stored as 0.
int CConfigDlg::Checked(CSkinCtrl* ctrl) const { return SkinCtrl_GetCheck(ctrl) == 1 ? 1 : 0; }

void CConfigDlg::ShowSnapPage(const SNAP_CONFIG_INFO& info) {
  SkinEdit_SetText(m_pEditPicPath, info.pictureFolder);
  SkinCombo_SetCurSel(m_pComboFormat, info.pictureFormat == 0 ? 0 : 1);
  SetChecked(m_pCheckPicFrame, info.pictureFrame);
  SetEditValue(m_pEditSnapInterval, info.pictureInterval);
  SetEditValue(m_pEditSnapCount, info.pictureCount);
  SkinEdit_SetText(m_pEditRecordPath, info.recordFolder);
  // A stored size that is not in the list is shown rounded up, and pressing OK then stores the
  // listed size: 300 MiB comes back as 512 MiB.
  SkinCombo_SetCurSel(m_pComboPacketSize, PacketIndex(info.recordPacketSize));
}

void CConfigDlg::ShowCommonPage(const PLAY_CONFIG_INFO& info) {
  SkinRadio_SetCheck(info.skinMode == 0 ? m_pRadioSkinBlue : m_pRadioSkinBlack, 1);
  SetEditValue(m_pEditSeekPreTime, info.playbackSeekTime);
  // Stored speeds run from 1 to 3 and list indexes from 0 to 2. A value outside the range leaves
  // the selection alone, and the range check on the mode below also keeps the array index valid.
  if (info.fillSpeed >= 1 && info.fillSpeed <= 3) SkinCombo_SetCurSel(m_pComboBufSpeed, info.fillSpeed - 1);
  if (info.liveBufferMode >= 0 && info.liveBufferMode <= 2) SkinRadio_SetCheck(m_pRadioPlayReal[info.liveBufferMode], 1);
  SetChecked(m_pCheckIgnoreHead, info.ignoreStreamHead);
  SetChecked(m_pCheckSynPlayWait, info.synPlayWait);
  SkinCombo_SetEditText(m_pComboTransMode, info.transport);
}

void CConfigDlg::ShowHotKeyPage(const HOTKEY_CONFIG_INFO& info) {
  // The key is shown as a one-character string. A key of 0 makes the string empty, which is how an
  // unset hot key appears.
  char snap[2] = {static_cast<char>(info.snapKey), 0};
  char rec[2] = {static_cast<char>(info.recordKey), 0};
  SkinEdit_SetText(m_pEditHotKeySnap, snap);
  SkinEdit_SetText(m_pEditHotKeyRec, rec);
}

void CConfigDlg::ShowMiniUIPage(const MINIUI_CONFIG_INFO& info) {
  SetChecked(m_pCheckMiniUIEnable, info.miniUIEnable);
  SetEditValue(m_pEditMiniUIWid, info.defaultWidth);
  SetEditValue(m_pEditMiniUIHeight, info.defaultHeight);
  SetChecked(m_pCheckFixCtrlBar, info.isFixCtrlBar);
  SetChecked(m_pCheckFixToolBar, info.isFixToolBar);
  SetChecked(m_pCheckMultiMini, info.forceMultiMini);
  SetChecked(m_pCheckMultiMiniToolBar, info.fixMultiMiniToolbar);
  SetChecked(m_pCheckTopMost, info.wndTopMost);
}

void CConfigDlg::ShowVoicePage(const VOICE_CONFIG_INFO& info) {
  SetChecked(m_pCheckTalk, info.value);
  SkinEdit_SetText(m_pEditVoicePath, info.folder);
}

BOOL CConfigDlg::PreTranslateMessage(MSG* msg) {
  // While a drop list is open, Enter and Esc are the list's.
  if (msg->message == WM_KEYDOWN && SkinMenu_GetOpenPopup() != 0) return FALSE;
  // The characters arrive at the dialog's own window, so the skin has to be asked which box has
  // the focus.
  if (msg->message == WM_CHAR && msg->hwnd == m_hWnd) {
    for (CSkinCtrl* edit : {m_pEditHotKeySnap, m_pEditHotKeyRec}) {
      if (edit != nullptr && SkinCtrl_HasFocus(edit)) {
        // A printable character becomes the key; Backspace and the dialog's
        // keys keep their usual meaning, so a box can be cleared.
        const int ch = static_cast<unsigned char>(msg->wParam);
        // Only 0x20 to 0x7E are taken as keys. Others leave the loop and go through the normal
        // dialog handling below.
        if (ch < 0x20 || ch >= 0x7F) break;
        // Letters are stored in upper case, so typing "s" sets the key to "S". The new character
        // replaces the box's text, which keeps it to one key.
        const char text[2] = {static_cast<char>(std::toupper(ch)), 0};
        SkinEdit_SetText(edit, text);
        // TRUE marks the message as handled; otherwise the box would receive the same character
        // again.
        return TRUE;
      }
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CConfigDlg::OnSkinClick(WPARAM wParam, LPARAM) {
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  // Page buttons are tried first and end the handling, as they only switch the visible panel.
  for (CSkinCtrl* page : m_pPageButton) {
    if (ctrl == page) {
      ShowPage(page);
      return 0;
    }
  }
  if (ctrl == m_pBtnPicPath) {
    BrowseFolder(m_pEditPicPath);
  } else if (ctrl == m_pBtnRecordPath) {
    BrowseFolder(m_pEditRecordPath);
  } else if (ctrl == m_pBtnVoicePath) {
    BrowseFolder(m_pEditVoicePath);
  } else if (ctrl == m_pBtnDefault) {
    FillDefaults();
  } else if (ctrl == m_pBtnOK) {
    OnBtnOK();
  } else if (ctrl == m_pBtnCancel || ctrl == m_pBtnClose) {
    ShowWindow(SW_HIDE);
  }
  return 0;
}

void CConfigDlg::BrowseFolder(CSkinCtrl* edit) {
  // Kept in a named string because the browse structure holds just a pointer to its characters,
  // which must stay valid during the call.
  const std::string title = Gbk("请选择存储位置");
  char name[MAX_PATH] = {};
  BROWSEINFOA bi{m_hWnd, nullptr, name, title.c_str(), BIF_RETURNONLYFSDIRS, nullptr, 0, 0};
  LPITEMIDLIST list = SHBrowseForFolderA(&bi);
  // No list means the user cancelled, and the edit box keeps its text.
  if (list == nullptr) return;
  char path[MAX_PATH] = {};
  if (SHGetPathFromIDListA(list, path)) SkinEdit_SetText(edit, path);
  // The shell allocates the item list and the caller has to release it, whether or not it could be
  // turned into a path.
  CoTaskMemFree(list);
}

// Resets the open page alone, by showing a default-constructed settings block. The stored settings
// do not change until OK, so Cancel still undoes this.
void CConfigDlg::FillDefaults() {
  if (Checked(m_pPageButton[kPageSnap])) {
    ShowSnapPage(SNAP_CONFIG_INFO{});
  } else if (Checked(m_pPageButton[kPageCommon])) {
    ShowCommonPage(PLAY_CONFIG_INFO{});
  } else if (Checked(m_pPageButton[kPageHotKey])) {
    ShowHotKeyPage(HOTKEY_CONFIG_INFO{});
  } else if (Checked(m_pPageButton[kPageMiniUI])) {
    ShowMiniUIPage(MINIUI_CONFIG_INFO{});
  } else if (Checked(m_pPageButton[kPageOther])) {
    ShowVoicePage(VOICE_CONFIG_INFO{});
  }
}

// Returns TRUE when the mini window's size is within its limits. The minimums come from the stored
// settings and the maximums are fixed here. The tests form one chain, so a single message appears,
// for the first broken rule: 4000 by 5000 reports just the width limit of 3840.
BOOL CConfigDlg::CheckMiniUIPage() {
  MINIUI_CONFIG_INFO stored;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(stored);
  const int width = EditValue(m_pEditMiniUIWid);
  const int height = EditValue(m_pEditMiniUIHeight);
  const char* rule = nullptr;
  int limit = 0;
  if (width < stored.minWidth) {
    rule = "窗口宽度不能小于%d像素";
    limit = stored.minWidth;
  } else if (width > kMaxMiniUIWidth) {
    rule = "窗口宽度不能大于%d像素";
    limit = kMaxMiniUIWidth;
  } else if (height < stored.minHeight) {
    rule = "窗口高度不能小于%d像素";
    limit = stored.minHeight;
  } else if (height > kMaxMiniUIHeight) {
    rule = "窗口高度不能大于%d像素";
    limit = kMaxMiniUIHeight;
  }
  if (rule == nullptr) return TRUE;
  char text[128];
  // The format is converted to GBK before it is filled in. ASCII characters keep their bytes in
  // GBK and no second byte of a GBK pair equals the percent sign, so "%d" survives the conversion.
  std::snprintf(text, sizeof text, Gbk(rule).c_str(), limit);
  CMyMessageBox::Show(text, 0, this);
  return FALSE;
}

// Replaces the base class's handling, which would end the dialog, so the Enter key follows the
// same path as the OK button.
void CConfigDlg::OnOK() { OnBtnOK(); }

void CConfigDlg::OnCancel() { ShowWindow(SW_HIDE); }

void CConfigDlg::OnBtnOK() {
  // Checked before anything is stored: a refused size leaves all settings as they were and the
  // dialog open for correction.
  if (!CheckMiniUIPage()) return;
  StoreMiniUIPage();
  StoreSnapPage();
  StoreCommonPage();
  StoreHotKeyPage();
  StoreVoicePage();
  // Posted after the pages are stored, so the main window finds the new values when it handles the
  // message, and this method does not wait for it.
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != 0) {
    ::PostMessageA(main->GetSafeHwnd(), WM_MINIUI_CONFIG_CHANGED, 0, 0);
  }
  // With no folder set, the manager's own default location is used.
  if (m_strConfigFolder.empty()) {
    CClientConfigMgr::GetInstance()->SaveConfig();
  } else {
    CClientConfigMgr::GetInstance()->SaveConfig(m_strConfigFolder);
  }
  // Sent last, after the save, so a worker that reads the saved settings on this command does not
  // get the old ones.
  CWorkProcessMgr::GetInstance()->SendCmd(1, WORK_CMD_CONFIG_CHANGED, nullptr, 0);
  ShowWindow(SW_HIDE);
}

// Each block starts from what is stored, so values no page shows keep
// theirs; the page's values are written over it.
void CConfigDlg::StoreMiniUIPage() {
  CClientConfigMgr* config = CClientConfigMgr::GetInstance();
  MINIUI_CONFIG_INFO info;
  config->GetMiniUIConfig(info);
  info.miniUIEnable = Checked(m_pCheckMiniUIEnable);
  info.defaultWidth = EditValue(m_pEditMiniUIWid);
  info.defaultHeight = EditValue(m_pEditMiniUIHeight);
  info.isFixCtrlBar = Checked(m_pCheckFixCtrlBar);
  info.isFixToolBar = Checked(m_pCheckFixToolBar);
  info.forceMultiMini = Checked(m_pCheckMultiMini);
  info.fixMultiMiniToolbar = Checked(m_pCheckMultiMiniToolBar);
  info.wndTopMost = Checked(m_pCheckTopMost);
  config->SetMiniUIConfig(info);
}

void CConfigDlg::StoreSnapPage() {
  CClientConfigMgr* config = CClientConfigMgr::GetInstance();
  SNAP_CONFIG_INFO info;
  config->GetSnapConfig(info);
  StoreFolder(info.pictureFolder, SkinCtrl_GetText(m_pEditPicPath));
  // Any index other than 0 is stored as 1, matching ShowSnapPage, which shows every non-zero
  // format as the second item.
  info.pictureFormat = SkinCombo_GetCurSel(m_pComboFormat) != 0 ? 1 : 0;
  info.pictureFrame = Checked(m_pCheckPicFrame);
  info.pictureInterval = EditValue(m_pEditSnapInterval);
  info.pictureCount = EditValue(m_pEditSnapCount);
  StoreFolder(info.recordFolder, SkinCtrl_GetText(m_pEditRecordPath));
  const int index = SkinCombo_GetCurSel(m_pComboPacketSize);
  // Guards the table lookup: an index outside 0 to 4, such as when nothing is selected, falls back
  // to 512 MiB.
  const int packet = (index >= 0 && index <= 4) ? index : kPacketIndexFallback;
  // Index 3 gives 1024 * 1048576 = 1073741824 bytes.
  info.recordPacketSize = kPacketMiB[packet] * kMiB;
  config->SetSnapConfig(info);
}

void CConfigDlg::StoreCommonPage() {
  CClientConfigMgr* config = CClientConfigMgr::GetInstance();
  PLAY_CONFIG_INFO info;
  config->GetPlayConfig(info);
  info.skinMode = Checked(m_pRadioSkinBlue) ? 0 : 1;
  info.playbackSeekTime = EditValue(m_pEditSeekPreTime);
  const int speed = SkinCombo_GetCurSel(m_pComboBufSpeed);
  // The reverse of ShowCommonPage: index 0 is stored as speed 1. Without a valid selection the
  // stored speed is kept.
  if (speed >= 0 && speed <= 2) info.fillSpeed = speed + 1;
  for (int mode = 0; mode < 3; ++mode) {
    // If none of the three is checked, the mode read from the stored settings remains.
    if (Checked(m_pRadioPlayReal[mode])) info.liveBufferMode = mode;
  }
  info.ignoreStreamHead = Checked(m_pCheckIgnoreHead);
  info.synPlayWait = Checked(m_pCheckSynPlayWait);
  codepage::CopyField(info.transport, SkinCombo_GetEditText(m_pComboTransMode));
  config->SetPlayConfig(info);
}

void CConfigDlg::StoreHotKeyPage() {
  HOTKEY_CONFIG_INFO info;
  const std::string snap = SkinCtrl_GetText(m_pEditHotKeySnap);
  const std::string rec = SkinCtrl_GetText(m_pEditHotKeyRec);
  // An empty box stores 0, meaning no key. The cast to unsigned char keeps a byte above 0x7F from
  // becoming a negative number.
  info.snapKey = snap.empty() ? 0 : static_cast<unsigned char>(snap[0]);
  info.recordKey = rec.empty() ? 0 : static_cast<unsigned char>(rec[0]);
  CClientConfigMgr::GetInstance()->SetHotKeys(info);
}

void CConfigDlg::StoreVoicePage() {
  CClientConfigMgr* config = CClientConfigMgr::GetInstance();
  VOICE_CONFIG_INFO info;
  config->GetVoiceConfig(info);
  info.value = Checked(m_pCheckTalk);
  StoreFolder(info.folder, SkinCtrl_GetText(m_pEditVoicePath));
  config->SetVoiceConfig(info);
}
