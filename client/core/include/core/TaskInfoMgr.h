// The process-wide store of camera records, one per camera index code, and
// the privilege codes the user holds on each camera.
//
// Record ids are small 32-bit numbers handed out by the store (never the
// address of a record), so they fit the int fields and messages that carry
// them. An id names one record until Clear or the store's release and is
// not handed out again while the process runs.
//
// The user-interface thread and the play-task thread both use the store;
// every operation takes its lock and hands out copies only.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "core/TaskBeginInfo.h"

class CTaskInfoMgr {
 public:
  static CTaskInfoMgr* GetInstance();
  static void ReleaseInstance();

  // Stores a copy of the record under its index code; a known code keeps its
  // id and has its whole record replaced. Returns the id.
  int AddTaskInfo(const TASK_BEGIN_INFO& rec);
  // 1 and a copy in out when the id is known; 0 with out untouched.
  int GetTaskInfo(int id, TASK_BEGIN_INFO& out) const;
  // The id of the code's record, or -1.
  int FindTaskId(const std::string& indexCode) const;
  int GetTaskInfoByCode(const std::string& indexCode, TASK_BEGIN_INFO& out) const;
  // Forgets every record and privilege.
  void Clear();

  void SetPrivilege(const std::string& indexCode, const std::string& codes);
  // Appends to a camera's known privilege text, unless it already holds
  // "admin"; an unknown camera gets nothing.
  void AppendPrivilege(const std::string& indexCode, const std::string& codes);
  // 1 when the user may use privilegeCode on the camera: always outside the
  // "DOLVEX1.0" generation; under it when the camera's codes hold "admin" or
  // the code itself, each compared as a whole code.
  int CheckPrivilege(const std::string& indexCode, const std::string& privilegeCode) const;

 private:
  CTaskInfoMgr() = default;
  int NextId();

  mutable std::mutex mutex_;
  std::map<int, TASK_BEGIN_INFO> records_;
  std::map<std::string, int> ids_;
  std::map<std::string, std::string> privileges_;
  int lastId_ = 0;
};
