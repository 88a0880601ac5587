// The client's configuration: "LogoConfig.xml" and "KavrelConfig.xml" in the
// program's folder, "VellicorConfig.xml" and "TransMethordConfig.xml" of the
// worker program in its subfolder "Vellicor/".
//
// The files are read in a fixed element order (a look-up searches forward
// from the element found last), so a file must keep that order. Missing
// files or elements leave the defaults. Threads other than the
// user-interface thread read values while the settings dialog may write
// them, so every access takes the manager's lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "core/HotkeyConfigInfo.h"
#include "core/MiniUIConfigInfo.h"
#include "core/PlayConfigInfo.h"
#include "core/SnapConfigInfo.h"
#include "core/VoiceConfigInfo.h"

class CClientConfigMgr {
 public:
  static CClientConfigMgr* GetInstance();
  static void ReleaseInstance();

  // Reads the files of the program's folder, or of `folder` (ending in "/").
  void LoadConfig();
  void LoadConfig(const std::string& folder);
  // Writes "KavrelConfig.xml" anew and updates the existing elements of the
  // worker's two files.
  void SaveConfig();
  void SaveConfig(const std::string& folder);

  void GetSnapConfig(SNAP_CONFIG_INFO& out) const;
  void SetSnapConfig(const SNAP_CONFIG_INFO& in);
  // Both copies leave the show-playback value alone.
  void GetPlayConfig(PLAY_CONFIG_INFO& out) const;
  void SetPlayConfig(const PLAY_CONFIG_INFO& in);
  void GetHotKeys(HOTKEY_CONFIG_INFO& out) const;
  void SetHotKeys(const HOTKEY_CONFIG_INFO& in);
  void GetMiniUIConfig(MINIUI_CONFIG_INFO& out) const;
  void SetMiniUIConfig(const MINIUI_CONFIG_INFO& in);
  void GetVoiceConfig(VOICE_CONFIG_INFO& out) const;
  void SetVoiceConfig(const VOICE_CONFIG_INFO& in);

  int GetSkinMode() const;
  int GetPBSeekTime() const;
  int GetSynPlayWait() const;
  int GetRePlay() const;
  int GetWndTopMost() const;
  int GetDefaultWid() const;
  int GetDefaultHeight() const;
  int GetMinWid() const;
  int GetIsFixCtrlBar() const;
  int GetIsFixToolBar() const;
  std::string GetVersion() const;
  // The snapshot key for request kind 8, the clip key for 9, else 0.
  int GetHotKey(int kind) const;
  // The title of `key` from "LogoConfig.xml", or the program's own title.
  std::string GetTitleText(const std::string& key) const;

 private:
  CClientConfigMgr() = default;
  void LoadTitles(const std::string& folder);
  bool LoadClientFile(const std::string& folder);
  void LoadWorkerFiles(const std::string& folder);
  void SaveClientFile(const std::string& folder) const;
  void SaveWorkerFiles(const std::string& folder) const;

  mutable std::mutex mutex_;
  SNAP_CONFIG_INFO snap_;
  PLAY_CONFIG_INFO play_;
  HOTKEY_CONFIG_INFO hotKeys_;
  MINIUI_CONFIG_INFO miniUI_;
  VOICE_CONFIG_INFO voice_;
  std::string version_;
  std::map<std::string, std::string> titles_;
  int32_t rePlay_ = 0;
};
