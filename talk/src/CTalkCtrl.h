// The talk controller: the table of talk instances and the task thread that
// starts, stops and destroys them in the order the host asked.
#pragma once

#include <map>
#include <mutex>

#include "CTalkManage.h"
#include "common/CTaskQueue.h"
#include "parlune/parlune.h"
#include "singleton.h"

class CTalkCtrl : public singleton<CTalkCtrl>, public CTaskQueue {
 public:
  enum { TALK_TASK_START = 0, TALK_TASK_STOP = 1, TALK_TASK_DESTROY = 2 };

  CTalkCtrl();
  ~CTalkCtrl() override;

  int CreateInstance();
  // Checks the request on the caller's thread and queues its start.
  int Fun_AddStartTask(const REQ_PARLUNE& request);
  void PostStop(int instanceId);
  void PostDestroy(int instanceId);
  int GetNumber();
  int HandleTask(void* task, int kind) override;

 private:
  void Fun_StartTalk(REQ_PARLUNE* request);
  void Fun_StopTalk(int instanceId);
  void Fun_DestroyTalk(int instanceId);
  CTalkManage* Find(int instanceId);
  CTalkManage* Take(int instanceId);

  std::map<int, CTalkManage*> m_table;
  int m_counter = 0;
  std::mutex m_tableLock;
};
