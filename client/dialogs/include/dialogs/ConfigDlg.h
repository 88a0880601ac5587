// CConfigDlg: the client's settings window. Five pages (snapshot and
// recording, common playback settings, hot keys, compact player, other)
// edit the configuration blocks of CClientConfigMgr; OK checks the compact
// player's size, stores every page, writes the files and tells the compact
// player and the play worker. Modeless: created hidden with its owner,
// shown by ShowConfig, hidden by OK, Cancel and Close.
#pragma once

#include <string>

#include "core/HotkeyConfigInfo.h"
#include "core/MiniUIConfigInfo.h"
#include "core/PlayConfigInfo.h"
#include "core/SnapConfigInfo.h"
#include "core/VoiceConfigInfo.h"
#include "mfc/afxwin.h"

class CSkinCtrl;
class CSkinForm;

class CConfigDlg : public CDialog {
 public:
  explicit CConfigDlg(CWnd* parent = nullptr);

  // Loads every page from the configuration, shows the window and centres it.
  void ShowConfig();
  // The compact player's form: no seek-back row, the rows below move up.
  void SetMiniMode();
  // Where OK writes the configuration files ("/"-terminated); the program's
  // folder when empty.
  void SetConfigFolder(const std::string& folder) { m_strConfigFolder = folder; }

  void ShowSnapPage(const SNAP_CONFIG_INFO& info);
  void ShowCommonPage(const PLAY_CONFIG_INFO& info);
  void ShowHotKeyPage(const HOTKEY_CONFIG_INFO& info);
  void ShowMiniUIPage(const MINIUI_CONFIG_INFO& info);
  void ShowVoicePage(const VOICE_CONFIG_INFO& info);
  // 1 when the compact player's size is acceptable; otherwise the first
  // broken rule has been shown to the user.
  BOOL CheckMiniUIPage();
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CSkinCtrl* Find(const char* name) const;
  void FindControls();
  void FillCombos();
  void ShowPage(CSkinCtrl* pageButton);
  void BrowseFolder(CSkinCtrl* edit);
  void FillDefaults();
  void OnBtnOK();
  void StoreMiniUIPage();
  void StoreSnapPage();
  void StoreCommonPage();
  void StoreHotKeyPage();
  void StoreVoicePage();
  int EditValue(CSkinCtrl* edit) const;
  void SetEditValue(CSkinCtrl* edit, int value);
  void SetChecked(CSkinCtrl* ctrl, int flag);
  int Checked(CSkinCtrl* ctrl) const;

  CSkinForm* m_pForm = nullptr;
  std::string m_strConfigFolder;

  // Page buttons and their panels, in the order the pages are tested.
  static constexpr int kPageCount = 5;
  CSkinCtrl* m_pPageButton[kPageCount] = {};
  CSkinCtrl* m_pPagePanel[kPageCount] = {};

  // Snapshot and recording.
  CSkinCtrl* m_pEditPicPath = nullptr;
  CSkinCtrl* m_pComboFormat = nullptr;
  CSkinCtrl* m_pCheckPicFrame = nullptr;
  CSkinCtrl* m_pEditSnapInterval = nullptr;
  CSkinCtrl* m_pEditSnapCount = nullptr;
  CSkinCtrl* m_pEditRecordPath = nullptr;
  CSkinCtrl* m_pComboPacketSize = nullptr;
  CSkinCtrl* m_pBtnPicPath = nullptr;
  CSkinCtrl* m_pBtnRecordPath = nullptr;
  // Common.
  CSkinCtrl* m_pRadioSkinBlue = nullptr;
  CSkinCtrl* m_pRadioSkinBlack = nullptr;
  CSkinCtrl* m_pEditSeekPreTime = nullptr;
  CSkinCtrl* m_pComboBufSpeed = nullptr;
  CSkinCtrl* m_pRadioPlayReal[3] = {};
  CSkinCtrl* m_pCheckIgnoreHead = nullptr;
  CSkinCtrl* m_pCheckSynPlayWait = nullptr;
  CSkinCtrl* m_pComboTransMode = nullptr;
  // Hot keys.
  CSkinCtrl* m_pEditHotKeySnap = nullptr;
  CSkinCtrl* m_pEditHotKeyRec = nullptr;
  // Compact player.
  CSkinCtrl* m_pCheckMiniUIEnable = nullptr;
  CSkinCtrl* m_pEditMiniUIWid = nullptr;
  CSkinCtrl* m_pEditMiniUIHeight = nullptr;
  CSkinCtrl* m_pCheckFixCtrlBar = nullptr;
  CSkinCtrl* m_pCheckFixToolBar = nullptr;
  CSkinCtrl* m_pCheckMultiMini = nullptr;
  CSkinCtrl* m_pCheckMultiMiniToolBar = nullptr;
  CSkinCtrl* m_pCheckTopMost = nullptr;
  // Other.
  CSkinCtrl* m_pCheckTalk = nullptr;
  CSkinCtrl* m_pEditVoicePath = nullptr;
  CSkinCtrl* m_pBtnVoicePath = nullptr;
  // Buttons.
  CSkinCtrl* m_pBtnDefault = nullptr;
  CSkinCtrl* m_pBtnOK = nullptr;
  CSkinCtrl* m_pBtnCancel = nullptr;
  CSkinCtrl* m_pBtnClose = nullptr;
};
