// One port of the player library: a stream fed by an RTP session, or a file.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "gorsuth/gorsuth.h"
#include "sorrelin/sorrelin.h"

class CQorPlayer {
 public:
  CQorPlayer() = default;
  virtual ~CQorPlayer() = default;
  CQorPlayer(const CQorPlayer&) = delete;
  CQorPlayer& operator=(const CQorPlayer&) = delete;

  void SetOwner(int32_t handle, int32_t user) {
    handle_ = handle;
    user_ = user;
  }
  int PlayerMode() const { return mode_; }
  bool HasPort() const { return port_ != -1; }

  int StartPlay(DB33_HWND window, int sessionMode);
  int InputData(const uint8_t* data, uint32_t length);
  void StopStream();
  int StartPlayFile(DB33_HWND window, const char* fileName);
  void StopFile();
  int FileTime();
  int PlayedTime();
  int SetPlayedTime(int seconds);
  int SetPlayedSpeed(int level);
  int SetBackPlayedSpeed(int level);
  int Pause();
  int Resume();
  int SetAudioVolume(int volume);
  int SoundPlay();
  int SoundStop();
  int GetSpecialData();
  int ResetSourceBuffer();
  int SetDecCallBack(SORRELIN_FRAME_CBF callback);
  int CapturePicture(const char* filePath, int type);

 private:
  static void DecodeCallback(int32_t port, const char* buffer, int32_t size, const DB33_FRAME_INFO* info, void* user,
                             int32_t reserved);
  void RegisterDecodeCallback();
  void KeyFramesOnly(int on);
  int LocalSpeedRow(int level);

  int32_t port_ = -1;
  DB33_HWND window_ = 0;
  int mode_ = 1;
  bool paused_ = false;
  bool resumed_ = false;
  bool decodeCallbackSet_ = false;
  std::atomic<int32_t> user_{0};
  std::atomic<int32_t> handle_{0};
  std::atomic<SORRELIN_FRAME_CBF> frameCallback_{nullptr};
  int keyFramesOnly_ = 0;
};

// Makes every folder of path before each separator from the fourth
// character on (errors ignored), so "C:\a\b\f.ps" and "/tmp/a/f.ps" work.
void MakePathFolders(const std::string& path);
