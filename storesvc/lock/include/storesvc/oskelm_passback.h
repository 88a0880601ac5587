// Handle of the Oskelm pass-back family: pass-back plans handed to the pool
// storage, their tasks' status, and stopping them.
#pragma once

#include <cstdint>
#include <string>

#include "storesvc/IOperBase.h"

namespace storesvc {

struct history_time_param {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct history_detail_param {
  int32_t enable = 0;
  std::string userName;
  std::string password;
  std::string streamUrl;
  std::string poolId;
  int32_t replication = 0;
  std::string repPoolId;
};

struct history_record_param {
  std::string cameraId;
  int32_t recType = 1;
  history_time_param beginTime;
  history_time_param endTime;
  history_detail_param detail;
};

struct history_set_result {
  std::string url;
  uint64_t taskId = 0;
};

struct history_status_result {
  uint64_t taskId = 0;
  int32_t taskType = 0;
  int32_t taskStatus = 0;
  float taskSpeed = 0;
};

class oskelm_passback : public IOperBase {
 public:
  oskelm_passback() = default;

  using Text = std::string;

  // 0, -1, -2 or -3; the set and status results go to the result text.
  int SetPassBackManualRecord(const Text& ip, int port, const Text& xml);
  int GetPassBackManualRecordStatus(const Text& ip, int port, const Text& xml);
  int StopPassBackManualRecord(const Text& ip, int port, const Text& xml);

  static bool _parseSetHistoryRecordParam(const Text& xml, history_record_param& out);
  // `root` is "OskelmGetHistoryRecordStatus" or "OskelmStopHistoryRecord".
  static bool _parseTaskIdParam(const Text& xml, const char* root, uint64_t& taskId);
  static bool _buildSetHistoryRecordResult(const history_set_result& result, Text& out);
  static bool _buildGetHistoryRecordResult(const history_status_result& result, Text& out);

  std::string resultText;  // result document of the last successful set or status call
  std::string errorText;   // fault string of the last failed call
};

}  // namespace storesvc
