/*
 * Takes the host's requests on its own threads and carries them out one at a time on a task
 * thread. A start is checked first and queued as a heap copy, while stop and destroy queue just
 * the instance number; HandleTask then sends each to its Fun_ method. The table maps numbers to
 * sessions under m_tableLock, but sessions are used outside that lock, which holds because removal
 * happens on the task thread, or in the destructor once the queue has stopped.
 */
#include "CTalkCtrl.h"

#include <cstring>
#include <new>

#include "CErrorCodeToString.h"
#include "TalkText.h"
#include "brakkus/brakkus.h"

using talk::CopyField;
using talk::Format;
using talk::Gbk;

namespace {

constexpr int kTalkAbility = 5;
constexpr int kVideoPlatformType = 10017;

void InitRequest(REQ_PARLUNE& request) {
  std::memset(&request, 0, sizeof request);
  request.wembarinfo.iReserved = -1;
}

void Report(const REQ_PARLUNE& request, const std::string& text) {
  if (request.pfnResultCallback == nullptr || request.pUserData == nullptr) return;
  PARLUNE_RESULT result{};
  CopyField(result.szText, sizeof result.szText, text);
  result.iInstanceId = request.iInstanceId;
  result.iStatus = -1;
  result.pUserData = request.pUserData;
  request.pfnResultCallback(result);
}

}  // namespace

CTalkCtrl::CTalkCtrl() {
  Brakkus_Load(talk::ExeFolder().c_str());
  if (CErrorCodeToString* texts = CErrorCodeToString::Instance()) texts->Load();
  // Comes last, so no task can run before the two loads above are done.
  Start();
}

CTalkCtrl::~CTalkCtrl() {
  // What is queued runs first; then every session left ends its talk.
  Stop();
  std::map<int, CTalkManage*> table;
  {
    std::lock_guard<std::mutex> hold(m_tableLock);
    table.swap(m_table);
  }
  for (auto& [id, session] : table) delete session;
}

int CTalkCtrl::CreateInstance() {
  std::lock_guard<std::mutex> hold(m_tableLock);
  auto* session = new (std::nothrow) CTalkManage;
  if (session == nullptr) return -1;
  // Numbers begin at 1 and go up, so 0 or less is never a valid instance, as Fun_AddStartTask
  // checks.
  m_table[++m_counter] = session;
  return m_counter;
}

int CTalkCtrl::Fun_AddStartTask(const REQ_PARLUNE& request) {
  auto* copy = new (std::nothrow) REQ_PARLUNE;
  if (copy != nullptr) InitRequest(*copy);
  std::string message;
  int result = -1;
  // Cascade requests skip both device checks. A result of 0 from this method means queued, not yet
  // talking.
  if (request.bCascade == 0 && Brakkus_IsSupport(request.iDeviceType, kTalkAbility) == 0) {
    char name[BRAKKUS_NAME_SIZE];
    std::memset(name, 0, sizeof name);
    Brakkus_GetDeviceName(request.iDeviceType, name);
    message = Format("设备%s(%s)，暂不支持语音对讲功能！", talk::FieldText(request.szDeviceName, 512).c_str(), name);
  } else if (request.bCascade == 0 && request.iDeviceType == kVideoPlatformType) {
    message = Format("设备%s(视频综合平台)，暂不支持语音对讲功能！", talk::FieldText(request.szDeviceName, 512).c_str());
  } else if (copy == nullptr) {
    message = Gbk("创建对讲参数指针失败！");
  } else if (request.iInstanceId <= 0) {
    message = Gbk("不合法的对讲实例ID！");
  } else {
    // The copy now belongs to the queue and Fun_StartTalk deletes it. pUserData is copied as a
    // bare pointer, so what it points to must last as long as the host's callback uses it.
    std::memcpy(copy, &request, sizeof request);
    PostTask(copy, TALK_TASK_START);
    result = 0;
  }
  if (result == -1) {
    // A refused request is reported on the caller's thread, before this method returns.
    delete copy;
    TALK_LOG(MIRREL_ERROR, "CTalkCtrl::Fun_AddStartTask", message);
    Report(request, message);
  }
  return result;
}

// The number itself travels as the pointer value, 7 as address 7, so there is nothing to free.
void CTalkCtrl::PostStop(int instanceId) { PostTask(reinterpret_cast<void*>(static_cast<intptr_t>(instanceId)), TALK_TASK_STOP); }

void CTalkCtrl::PostDestroy(int instanceId) {
  PostTask(reinterpret_cast<void*>(static_cast<intptr_t>(instanceId)), TALK_TASK_DESTROY);
}

int CTalkCtrl::GetNumber() {
  std::lock_guard<std::mutex> hold(m_tableLock);
  return static_cast<int>(m_table.size());
}

int CTalkCtrl::HandleTask(void* task, int kind) {
  const int id = static_cast<int>(reinterpret_cast<intptr_t>(task));
  switch (kind) {
    case TALK_TASK_START: Fun_StartTalk(static_cast<REQ_PARLUNE*>(task)); break;
    case TALK_TASK_STOP: Fun_StopTalk(id); break;
    case TALK_TASK_DESTROY: Fun_DestroyTalk(id); break;
    default: break;
  }
  return 0;
}

CTalkManage* CTalkCtrl::Find(int instanceId) {
  std::lock_guard<std::mutex> hold(m_tableLock);
  auto it = m_table.find(instanceId);
  return it == m_table.end() ? nullptr : it->second;
}

// Sessions leave the table under its lock and are deleted outside it: a
// deletion waits for the gateways' callbacks, which may call back into the
// library.
CTalkManage* CTalkCtrl::Take(int instanceId) {
  std::lock_guard<std::mutex> hold(m_tableLock);
  auto it = m_table.find(instanceId);
  if (it == m_table.end()) return nullptr;
  CTalkManage* session = it->second;
  m_table.erase(it);
  return session;
}

void CTalkCtrl::Fun_StartTalk(REQ_PARLUNE* request) {
  if (request == nullptr) return;
  const char* method = "CTalkCtrl::Fun_StartTalk";
  CTalkManage* session = Find(request->iInstanceId);
  if (session == nullptr) {
    if (request->pfnResultCallback != nullptr && request->pUserData != nullptr) {
      const std::string text = Gbk("获取设备对讲实例失败");
      Report(*request, text);
      TALK_LOG(MIRREL_ERROR, method, text);
    }
  } else if (session->IsTalking()) {
    // A talking instance keeps its talk; the host stops it before starting anew.
    const std::string text = Gbk("设备对讲实例正在对讲中！");
    TALK_LOG(MIRREL_ERROR, method, text);
    Report(*request, text);
  } else {
    // Set before the start, so that errors during it reach the host. A failed start leaves the
    // session in the table, and the same number can be started again.
    session->SetResultCallback(request->pfnResultCallback, request->pUserData);
    session->StartTalk(*request);
  }
  delete request;
}

// Stopping also removes the instance: a later start with this number finds no session.
void CTalkCtrl::Fun_StopTalk(int instanceId) {
  CTalkManage* session = Take(instanceId);
  if (session == nullptr) {
    TALK_LOG(MIRREL_ERROR, "CTalkCtrl::Fun_StopTalk", Gbk("获取设备对讲实例失败"));
    return;
  }
  session->StopTalk();
  delete session;
}

// No explicit stop is needed, as the session's destructor ends its talk; an unknown number deletes
// nullptr, which does nothing.
void CTalkCtrl::Fun_DestroyTalk(int instanceId) { delete Take(instanceId); }
