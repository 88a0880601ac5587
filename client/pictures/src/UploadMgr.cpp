/*
 * Keeps the running uploads of case pictures and clips, and registers each stored file with the
 * platform service. AddUploadTask starts an operation and files it under the operation's address;
 * the upload thread reports to OnOperNotify, which looks the task up and posts messages to its
 * window. After a successful transfer FinishTask sends the description and moves the task to the
 * finished list, which later uploads search for related file ids. One recursive lock guards both
 * lists, and it must be free whenever an operation is stopped from another thread.
 */
#include "pictures/UploadMgr.h"

#include <cstdio>
#include <filesystem>

#include "common/StringConv.h"
#include "core/LaunchPlatformData.h"
#include "core/TaskInfoMgr.h"
#include "mirrel/mirrel.h"
#include "pictures/CaseDocuments.h"
#include "pictures/PictureText.h"
#include "plindor/plindor.h"
#include "plindor14/plindor14.h"
#include "rostavel/rostavel.h"
#include "winapi/winuser.h"

namespace {

CUploadMgr* g_instance = nullptr;
std::mutex g_instanceLock;

}  // namespace

CUploadMgr* CUploadMgr::GetInstance() {
  std::lock_guard<std::mutex> hold(g_instanceLock);
  if (g_instance == nullptr) g_instance = new CUploadMgr();
  return g_instance;
}

void CUploadMgr::ReleaseInstance() {
  CUploadMgr* instance = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_instanceLock);
    // The pointer is taken out under the lock and deleted outside it, because the destructor waits
    // for upload threads.
    instance = g_instance;
    g_instance = nullptr;
  }
  delete instance;
}

CUploadMgr::CUploadMgr() { rostavel_init(); }

CUploadMgr::~CUploadMgr() {
  // The uploads have to end before the storage client they use is shut down.
  CancelAll();
  rostavel_fini();
}

size_t CUploadMgr::TaskCount() const {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  return m_tasks.size();
}

UPLOAD_OPER_PARAM CUploadMgr::OperParam(const std::string& localPath) {
  // Read anew for each run, so a retry uses the current server and login.
  LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  UPLOAD_OPER_PARAM param;
  param.serverAddress = launch.storageAddress;
  param.port = launch.storagePort;
  param.user = launch.storageUser;
  param.password = launch.storagePassword;
  param.localPath = localPath;
  param.notify = &CUploadMgr::OnOperNotify;
  param.userData = this;
  return param;
}

int CUploadMgr::AddUploadTask(const std::string& localPath, const std::string& caseNumber, int kind, HWND notifyWnd,
                              int itemId, const std::string& indexCode, const std::vector<int>& relatedIds,
                              int64_t time, int spare) {
  // Ready means a storage server to send to and a window to report to.
  LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  // Return values: 1 without a storage server, 2 without a window, -1 when the thread does not
  // start, 0 when the upload runs.
  if (launch.storageAddress[0] == '\0') return 1;
  if (notifyWnd == 0) return 2;
  auto* oper = new CStorageUploadOper();
  UPLOAD_OPER_PARAM param = OperParam(localPath);
  // The lock spans the start and the store, so the thread's first notice
  // finds its task.
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  intptr_t key = oper->Start(param);
  if (key == -1) {
    delete oper;
    return -1;
  }
  UPLOAD_TASK_INFO task;
  task.operKey = reinterpret_cast<CStorageUploadOper*>(key);
  task.oper = oper;
  task.localPath = localPath;
  task.caseNumber = caseNumber;
  task.notifyWnd = notifyWnd;
  task.itemId = itemId;
  task.indexCode = indexCode;
  task.kind = kind;
  // An unknown time leaves the text empty, and the description then omits the time or carries it
  // empty.
  if (time > 0) task.resourceTime = FormatLocalTime(time);
  task.relatedIds = relatedIds;
  task.spare = spare;
  m_tasks[task.operKey] = task;
  return 0;
}

void CUploadMgr::OnOperNotify(CStorageUploadOper* oper, int state, double total, double done, void* userData) {
  auto* self = static_cast<CUploadMgr*>(userData);
  std::lock_guard<std::recursive_mutex> hold(self->m_lock);
  auto found = self->m_tasks.find(oper);
  // A cancelled task is removed before its operation stops, so the late notice finds nothing and
  // is dropped.
  if (found == self->m_tasks.end()) return;
  UPLOAD_TASK_INFO& task = found->second;
  if (state == 1) {
    // An empty file has a total of 0, which must not be divided by.
    int percent = total > 0 ? static_cast<int>(done / total * 100) : 0;
    // Posted, not sent: a send would wait for the window's thread while the lock is held.
    PostMessageA(task.notifyWnd, WM_UPLOAD_PROGRESS, task.itemId, percent);
  } else if (state == 0) {
    // A failed or cancelled task stays in the list, where RetryUpload finds it again.
    PostMessageA(task.notifyWnd, WM_UPLOAD_RESULT, task.itemId, 3);
  } else if (state == 2) {
    PostMessageA(task.notifyWnd, WM_UPLOAD_RESULT, task.itemId, 4);
  } else if (state == 3 && self->FinishTask(task)) {
    self->m_tasks.erase(found);
  }
}

bool CUploadMgr::FinishTask(UPLOAD_TASK_INFO& task) {
  // Callers already hold this lock, which works because it is recursive.
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  UPLOAD_RESULT_INFO result;
  if (task.oper != nullptr) task.oper->GetResult(result);
  if (result.fileId.empty()) {
    // Without a file id nothing can be finished: the row reports the
    // failure alone, and a retry uploads again.
    task.state = 0;
    PostMessageA(task.notifyWnd, WM_UPLOAD_RESULT, task.itemId, 3);
    return false;
  }
  TASK_BEGIN_INFO camera;
  CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(task.indexCode, camera);
  LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  const std::string tag = GetPreviousVersionTag();
  const std::string name = task.localPath.substr(task.localPath.find_last_of("\\/") + 1);
  bool ok = false;
  char endpoint[1024] = {};
  // The tag and the app type choose the service call. A tag that fits neither branch calls
  // nothing, leaves ok false and is reported as a failed registration.
  if (tag == "KETMO2.0" || launch.appType == "ketmo") {
    task.fileId = result.fileId;
    CASE_DESCRIPTOR_INPUT in;
    in.caseNumber = task.caseNumber;
    in.kind = task.kind;
    in.fileId = result.fileId;
    // Related ids are translated into the file ids of finished uploads; related items that have
    // not finished are left out. An earlier upload of the same item marks this one as a
    // replacement, and the latest such entry gives the old id because the loop runs to the end.
    for (const UPLOAD_TASK_INFO& done : m_finished) {
      for (int related : task.relatedIds) {
        if (related == done.itemId) in.sourceFileIds.push_back(done.fileId);
      }
      if (done.itemId == task.itemId) {
        in.coverAge = true;
        in.oldFileId = done.fileId;
      }
    }
    in.localPath = task.localPath;
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(LocalPath(task.localPath), error);
    // An unreadable size is passed on as -1.
    in.fileSize = error ? -1 : static_cast<int64_t>(size);
    in.creator = launch.platformUser;
    in.resourceTime = task.resourceTime;
    in.longitude = camera.longitude;
    in.latitude = camera.latitude;
    std::snprintf(endpoint, sizeof endpoint, "http://%s:%d/domain/services/toolService", launch.wsAddress,
                  launch.wsPort);
    ok = KetmoClient_Upload(endpoint, BuildCaseDescriptor(in).c_str()) == 1;
  } else if (tag == "KETMO1.4EX") {
    task.fileId = result.fileId;
    std::string text = BuildCaseResourceText(task.kind, result.beginTime, result.endTime, result.fileSize,
                                             result.fileId, task.resourceTime, camera.longitude, camera.latitude);
    std::snprintf(endpoint, sizeof endpoint, "http://%s:%d/%s/services/toolService", launch.wsAddress, launch.wsPort,
                  launch.platformData);
    // The case number the operator typed is the case archive; the user of
    // the launch request uploads; the platform data text names the source.
    ok = KetmoClient_Upload14(endpoint, task.caseNumber.c_str(), text.c_str(),
                              AnsiToUtf8(NameWithoutExtension(name)).c_str(), task.kind == 1 ? "3" : "2",
                              AnsiToUtf8(launch.platformUser).c_str(), launch.platformData) == 1;
  }
  if (!ok) {
    // State 5 means the file is stored but not registered. The operation is kept with its result,
    // so RetryUpload can repeat the registration without another transfer.
    task.state = 5;
    PostMessageA(task.notifyWnd, WM_UPLOAD_RESULT, task.itemId, 5);
    return false;
  }
  PostMessageA(task.notifyWnd, WM_UPLOAD_RESULT, task.itemId, 0);
  // This may run on the operation's own thread, inside its last notice, where Stop detaches
  // instead of joining. The pointer is cleared before the copy goes into the finished list.
  delete task.oper;
  task.oper = nullptr;
  m_finished.push_back(task);
  return true;
}

int CUploadMgr::RetryUpload(int itemId) {
  CStorageUploadOper* oper = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
      if (it->second.itemId != itemId) continue;
      // Only the registration is repeated here. Its outcome reaches the window by message, and -1
      // says that no new upload was started, even when it succeeds.
      if (it->second.state == 5) {
        if (FinishTask(it->second)) m_tasks.erase(it);
        return -1;
      }
      oper = it->second.oper;
      break;
    }
  }
  if (oper == nullptr) return -1;
  // The previous run ends first (its cancel reaches the row), without the
  // lock, which its last notice takes.
  oper->Stop();
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  // The task is looked up again, since it may have been removed while the lock was open.
  for (auto& [key, task] : m_tasks) {
    if (task.oper != oper) continue;
    task.state = 0;
    // Started under the lock, as in AddUploadTask, so the first notice waits until the task is in
    // order.
    return oper->Start(OperParam(task.localPath)) == -1 ? -1 : 0;
  }
  return -1;
}

// Call this without the lock: Stop waits for the upload thread, whose last notice needs the lock,
// and both would wait forever.
void CUploadMgr::StopAndFree(CStorageUploadOper* oper) {
  if (oper == nullptr) return;
  oper->Stop();
  delete oper;
}

void CUploadMgr::CancelUpload(int itemId) {
  CStorageUploadOper* oper = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
      if (it->second.itemId != itemId) continue;
      oper = it->second.oper;
      // Removed before the stop, so the cancel notice finds no task and the row gets no message,
      // unlike in RetryUpload.
      m_tasks.erase(it);
      break;
    }
  }
  StopAndFree(oper);
}

void CUploadMgr::CancelAll() {
  std::vector<CStorageUploadOper*> opers;
  {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // The pointers are gathered and the list emptied under the lock; the waiting follows after its
    // release.
    for (auto& [key, task] : m_tasks) opers.push_back(task.oper);
    m_tasks.clear();
  }
  for (CStorageUploadOper* oper : opers) StopAndFree(oper);
}
