// The RTP sessions by id under one lock, and the scan thread that reports
// progress every 3 s and closes sessions whose stream stopped. The scan
// calls the message callbacks while it holds the lock.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "CRtpSession.h"

class CRtpSessionMgr {
 public:
  CRtpSessionMgr() = default;
  ~CRtpSessionMgr();

  int Init();
  int PreviewStart(DB33_HWND window, int id, int user);
  int PlayBackStart(DB33_HWND window, int id, int user, const char* sdp);
  int DownloadStart(int id, const char* filePath, int user, const char* sdp);
  int VoiceTalkStart(int id, int user);
  // Stops and removes the session when there is one.
  void Stop(int id);
  void StopAll();
  int Terminate();
  int VoiceDataSend(int id, uint16_t port, const char* ip, const uint8_t* data, int length);
  int RecordStart(int id, const char* filePath);
  void RecordStop(int id);
  int Pause(int id, bool pause);
  // Runs op on the session under the lock. An unknown id sets 5006 and gives
  // unknownResult; found tells which happened.
  int With(int id, int unknownResult, const std::function<int(CRtpSession&)>& op, bool* found = nullptr);
  // One pass of the scan (the thread runs it every 3 s).
  void Scan();

 private:
  int StartSession(DB33_HWND window, int id, int user, int mode, const char* filePath, const char* sdp);
  void ScanThread();

  std::recursive_mutex lock_;
  std::map<uint16_t, std::unique_ptr<CRtpSession>> sessions_;
  std::thread scanThread_;
  std::atomic<bool> quit_{false};
};

// The process's manager, made on first use; Delete drops it (the next use
// makes a new one).
CRtpSessionMgr& SessionMgr();
void DeleteSessionMgr();
