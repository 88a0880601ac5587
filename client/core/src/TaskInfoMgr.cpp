/*
 * Keeps camera task records and the privilege codes of each camera in one process-wide manager.
 * AddTaskInfo files a record under a numeric id and its index code; lookups go by id, or from code
 * to id to record. Privileges are held separately by index code as raw text, which is split into
 * codes at each check. mutex_ guards all the maps, while g_instanceMutex guards only the instance
 * pointer.
 */
#include "core/TaskInfoMgr.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "core/LaunchPlatformData.h"

namespace {

std::mutex g_instanceMutex;
CTaskInfoMgr* g_instance = nullptr;

std::string IndexCodeOf(const TASK_BEGIN_INFO& rec) {
  return std::string(rec.indexCode, strnlen(rec.indexCode, sizeof(rec.indexCode)));
}

// The platform runs the codes together ("quelt_010100,quelt_010200" and the
// device's codes appended without a separator), so a code is a run of
// letters, digits and "_", and a letter right behind a digit starts the
// next code.
std::vector<std::string> SplitPrivilegeCodes(const std::string& text) {
  std::vector<std::string> codes;
  std::string current;
  auto flush = [&] {
    if (!current.empty()) codes.push_back(current);
    current.clear();
  };
  for (unsigned char c : text) {
    const bool word = std::isalnum(c) || c == '_';
    if (!word) {
      flush();
      continue;
    }
    // "quelt_010100admin" splits into "quelt_010100" and "admin", since the "a" follows a digit.
    if (std::isalpha(c) && !current.empty() && std::isdigit(static_cast<unsigned char>(current.back()))) flush();
    current.push_back(static_cast<char>(c));
  }
  flush();
  return codes;
}

// Compares whole codes, so "quelt_0101" is not found in "quelt_010100", as a plain text search
// would find it.
bool HoldsCode(const std::string& text, const std::string& code) {
  if (code.empty()) return false;
  for (const std::string& held : SplitPrivilegeCodes(text)) {
    if (held == code) return true;
  }
  return false;
}

const char kAdminCode[] = "admin";

}  // namespace

CTaskInfoMgr* CTaskInfoMgr::GetInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (g_instance == nullptr) g_instance = new CTaskInfoMgr();
  return g_instance;
}

void CTaskInfoMgr::ReleaseInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  // Pointers handed out by GetInstance are dead after this; the next GetInstance builds an empty
  // manager.
  delete g_instance;
  g_instance = nullptr;
}

// The caller must hold mutex_, since this reads records_ and changes lastId_.
int CTaskInfoMgr::NextId() {
  // Ids grow from 1 and skip any still in use after a wrap, so an id held
  // by a caller never comes to name another camera's record.
  do {
    lastId_ = (lastId_ == INT_MAX) ? 1 : lastId_ + 1;
  } while (records_.count(lastId_) != 0);
  return lastId_;
}

int CTaskInfoMgr::AddTaskInfo(const TASK_BEGIN_INFO& rec) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string code = IndexCodeOf(rec);
  auto known = ids_.find(code);
  // A known index code keeps its id and only the record is replaced, so ids held by callers stay
  // valid.
  if (known != ids_.end()) {
    records_[known->second] = rec;
    return known->second;
  }
  const int id = NextId();
  records_[id] = rec;
  ids_[code] = id;
  return id;
}

int CTaskInfoMgr::GetTaskInfo(int id, TASK_BEGIN_INFO& out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = records_.find(id);
  if (it == records_.end()) return 0;
  out.CopyFrom(it->second);
  return 1;
}

int CTaskInfoMgr::FindTaskId(const std::string& indexCode) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = ids_.find(indexCode);
  return it == ids_.end() ? -1 : it->second;
}

int CTaskInfoMgr::GetTaskInfoByCode(const std::string& indexCode, TASK_BEGIN_INFO& out) const {
  // mutex_ is not recursive, so it is not held across the two calls. A Clear in between makes
  // GetTaskInfo return 0.
  const int id = FindTaskId(indexCode);
  return id == -1 ? 0 : GetTaskInfo(id, out);
}

void CTaskInfoMgr::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // lastId_ is not reset, so an id from before the clear does not soon name a new record.
  records_.clear();
  ids_.clear();
  privileges_.clear();
}

void CTaskInfoMgr::SetPrivilege(const std::string& indexCode, const std::string& codes) {
  std::lock_guard<std::mutex> lock(mutex_);
  privileges_[indexCode] = codes;
}

void CTaskInfoMgr::AppendPrivilege(const std::string& indexCode, const std::string& codes) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = privileges_.find(indexCode);
  // Only a camera that already has an entry from SetPrivilege is extended, and "admin" already
  // grants every code.
  if (it == privileges_.end() || HoldsCode(it->second, kAdminCode)) return;
  it->second += codes;
}

int CTaskInfoMgr::CheckPrivilege(const std::string& indexCode, const std::string& privilegeCode) const {
  // Only the "DOLVEX1.0" generation hands out per-camera privileges.
  if (GetPreviousVersionTag() != "DOLVEX1.0") return 1;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = privileges_.find(indexCode);
  if (it == privileges_.end()) return 0;
  if (HoldsCode(it->second, kAdminCode)) return 1;
  return HoldsCode(it->second, privilegeCode) ? 1 : 0;
}
