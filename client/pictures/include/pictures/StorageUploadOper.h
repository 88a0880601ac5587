// One local file uploaded to the storage server on a thread of its own,
// reported through one notify callback: 0 failed, 1 progress, 2 cancelled,
// 3 finished.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class CStorageUploadOper;

using UploadNotifyFn = void (*)(CStorageUploadOper* oper, int state, double total, double done, void* userData);

struct UPLOAD_OPER_PARAM {
  std::string serverAddress;
  int port = 0;
  std::string user;
  std::string password;
  std::string spare;
  std::string localPath;
  UploadNotifyFn notify = nullptr;
  void* userData = nullptr;
};

struct UPLOAD_RESULT_INFO {
  std::string fileId;
  int64_t fileSize = 0;
  std::string thumbUrl;
  std::string message;
  int64_t beginTime = 0;  // seconds
  int64_t endTime = 0;
};

class CStorageUploadOper {
 public:
  CStorageUploadOper() = default;
  // Stops a running upload first (see Stop).
  ~CStorageUploadOper();
  CStorageUploadOper(const CStorageUploadOper&) = delete;
  CStorageUploadOper& operator=(const CStorageUploadOper&) = delete;

  // The operation itself as the key of the run, or -1 (as a pointer value)
  // when the thread did not start. A previous run is stopped first.
  intptr_t Start(const UPLOAD_OPER_PARAM& param);
  // Sets the cancel mark and waits for the thread. The storage client ends
  // its transfer once it reads the mark; the wait goes on past 3000 ms
  // until it has, so the owner can free the operation afterwards. Called
  // from inside the last notice it only lets the thread go.
  void Stop();
  void GetResult(UPLOAD_RESULT_INFO& out) const;
  void Notify(int state, double total, double done);
  static int OnStorageProgress(void* data, double downloadTotal, double downloadDone, double uploadTotal,
                               double uploadDone);

 private:
  void DoneUpload();
  void LastNotify(int state, double total, double done);

  UPLOAD_OPER_PARAM m_param;
  UPLOAD_RESULT_INFO m_result;
  mutable std::mutex m_lock;  // the result, read by the owner's thread
  std::thread m_thread;
  std::mutex m_doneLock;
  std::condition_variable m_doneWake;
  bool m_bDone = true;
  double m_lastTotal = 0;
  double m_lastDone = 0;
  uint8_t m_cancel = 0;
};
