// The pool storage's backup tasks, run on a backup handle: its connection
// settings, its result text. No state of its own, no error text.
#pragma once

#include <cstdint>
#include <string>

namespace storesvc {

class nvr_backuprecord;

class oskelm_backuprecord {
 public:
  // Creates a task from the caller's description (code page 936, sent
  // unread); on 0 the handle's result text holds the answer.
  static int OskelmBackupRecordCommand(nvr_backuprecord& h, const std::string& ip, int port, const std::string& xml);
  // On 0 the handle's result text holds the task's information.
  static int OskelmGetBackupRecordInfo(nvr_backuprecord& h, const std::string& ip, int port, int64_t taskId);
  static int OskelmDelBackupRecord(nvr_backuprecord& h, const std::string& ip, int port, int64_t taskId);
};

}  // namespace storesvc
