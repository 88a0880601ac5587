// The process-wide case upload manager: direct uploads to the storage
// server with one upload thread each, finished on the platform's tool
// service; on other platforms the case assistant does the upload.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/PicListItemInfo.h"
#include "pictures/StorageUploadOper.h"
#include "winapi/wintypes.h"

constexpr UINT WM_UPLOAD_PROGRESS = 11047;  // wParam item id, lParam percent
constexpr UINT WM_UPLOAD_RESULT = 11048;    // wParam item id, lParam result code

struct UPLOAD_TASK_INFO {
  CStorageUploadOper* operKey = nullptr;
  CStorageUploadOper* oper = nullptr;
  std::string localPath;
  std::string fileId;
  std::string caseNumber;
  HWND notifyWnd = 0;
  int itemId = -1;
  std::string indexCode;
  int state = 0;
  int kind = 0;
  std::string resourceTime;
  std::vector<int> relatedIds;
  int spare = 0;
};

class CUploadMgr {
 public:
  static CUploadMgr* GetInstance();
  static void ReleaseInstance();

  int AddUploadTask(const std::string& localPath, const std::string& caseNumber, int kind, HWND notifyWnd,
                    int itemId, const std::string& indexCode, const std::vector<int>& relatedIds, int64_t time,
                    int spare);
  int RetryUpload(int itemId);
  void CancelUpload(int itemId);
  void CancelAll();
  int StartLabelTool(const PICLIST_ITEM_INFO* item, const PICLIST_ITEM_INFO* partner, std::string jobName,
                     int index, int total);
  // The case assistant's arguments, one each; 0 started, -2 tool file
  // missing, -3 tool not registered, -4 start failed.
  int RunUploadTool(const std::vector<std::string>& arguments);

  // The arguments StartLabelTool hands the case assistant (exposed for the
  // command-line tables).
  std::vector<std::string> LabelToolArguments(const std::string& jobName, const PICLIST_ITEM_INFO& item,
                                              const PICLIST_ITEM_INFO* partner, const std::string& descriptor,
                                              int index, int total);
  size_t TaskCount() const;

 private:
  CUploadMgr();
  ~CUploadMgr();
  static void OnOperNotify(CStorageUploadOper* oper, int state, double total, double done, void* userData);
  bool FinishTask(UPLOAD_TASK_INFO& task);
  // The storage login of the launch request, read anew for every run.
  UPLOAD_OPER_PARAM OperParam(const std::string& localPath);
  std::string StoragePart();
  void StopAndFree(CStorageUploadOper* oper);

  mutable std::recursive_mutex m_lock;
  std::map<CStorageUploadOper*, UPLOAD_TASK_INFO> m_tasks;
  std::list<UPLOAD_TASK_INFO> m_finished;
};
