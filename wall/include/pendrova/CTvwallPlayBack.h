// One wall playback: recorded video fed by the caller goes through the
// re-packer into a bounded buffer, and a push thread sends it to the
// decoder behind one wall window, through the device SDK's passive decoding
// or over the raw link. A heartbeat thread keeps the wall server informed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "dovane/dovane.h"
#include "pendrova/CBufMemMgr.h"
#include "pendrova/CRawStreamLink.h"
#include "pendrova/CTvwallClient.h"
#include "winapi/wintypes.h"

class CTvwallPlayBack {
 public:
  using DataCallback = void (*)(BYTE* data, DWORD length, DWORD type, long user);

  static constexpr int kBlockLimit = 3840;
  static constexpr uint64_t kStreamBuffer = 0x300000;
  static constexpr int kSendRetries = 30;

  struct Periods {
    int heartbeatMs = 30000;
    int keepAliveMs = 3000;
  };

  CTvwallPlayBack() : CTvwallPlayBack(Periods()) {}
  explicit CTvwallPlayBack(Periods periods);
  ~CTvwallPlayBack();
  CTvwallPlayBack(const CTvwallPlayBack&) = delete;
  CTvwallPlayBack& operator=(const CTvwallPlayBack&) = delete;

  // User and password both "null" select the raw link (a decoder without
  // device login); anything else logs in through the device SDK.
  bool Init(const std::string& address, int port, const std::string& user, const std::string& password,
            int channel);
  DataCallback StartPlayBack();
  DataCallback StartPlayBackWithHB(CTvwallClient* client, int wall, std::string uri);
  bool PausePlayBack(int pause);
  bool Ctrol(int speed);
  bool ResetData();
  int GetPassiveStatus();
  void StopPlayBack();
  bool Fini();
  bool StartPlayDeskTop() { return true; }
  void StopPlayDeskTop() { stopped_ = true; }

  void WriteDataToBuffer(const BYTE* data, DWORD length, DWORD type);
  static void TransDataCB(int32_t handle, int32_t type, void* data, int32_t length, void* user);

  bool RawMode() const { return raw_; }
  // Blocks that did not reach the decoder (send failures and blocks the
  // buffer could not take once the playback stopped).
  uint64_t LostBlocks() const { return lost_.load(); }

 private:
  static void DataCB(BYTE* data, DWORD length, DWORD type, long user);
  static void* CB_PushProgress(void* self);
  static void* SendHearBeat(void* self);
  void StartPushProgress();
  void PushProgress();
  int StopPushProgress();
  void StartHBProgress();
  void SendHB();
  void StopHB();
  void DeleteBufMgr();
  bool Control(uint32_t command);
  bool SendBlock(const RCD_DATA_BLOCK& block);
  static int StopThread(DOVANE_HANDLE& thread, DOVANE_HANDLE& event, int login);

  int32_t channel_ = 0;
  int32_t passive_ = -1;
  bool initialised_ = false;
  std::atomic<bool> stopped_{false};
  int32_t login_ = -1;
  int32_t play_ = -1;
  CRawStreamLink link_;
  std::unique_ptr<IRcdBuffer> buffer_;
  DOVANE_HANDLE pushThread_ = nullptr;
  DOVANE_HANDLE pushStop_ = nullptr;
  CTvwallClient* client_ = nullptr;
  CTvwallClient::Server server_;
  int32_t wall_ = 0;
  std::string uri_;
  DOVANE_HANDLE hbThread_ = nullptr;
  DOVANE_HANDLE hbStop_ = nullptr;
  bool raw_ = false;
  Periods periods_;
  std::atomic<uint64_t> lost_{0};
};
