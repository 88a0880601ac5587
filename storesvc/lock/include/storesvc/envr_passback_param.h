// The records of the eNVR/CVR pass-back documents: what the caller's input
// documents are read into and what the result documents are printed from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storesvc {

// Calendar fields kept apart instead of one time count. A default record is all zeros, with month
// 0 and day 0, so it is no real date until something fills it.
struct date_time_param {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct time_seg_param {
  date_time_param beginTime;
  date_time_param endTime;
};

struct text_list_param {
  std::string guid;
  std::vector<time_seg_param> segments;
};

// Base of the check, get, control and delete records, which therefore name the recorder and its
// login. The set record and the stream URL record do not derive from it and carry neither.
struct envr_info_param {
  std::string envrAddress;
  int32_t envrPort = 0;
  std::string envrUsername;
  std::string envrPassword;
  // Starts true, so a record in which nothing sets it counts as a CVR.
  bool iscvr = true;
  std::string envrExtSubcode;
};

struct check_executable_param : envr_info_param {
  std::vector<std::string> guids;
};

// beginTime and endTime exist whether or not a span is wanted; bEnableTime starts at 0 beside two
// all-zero times.
struct get_passback_param : envr_info_param {
  int32_t Type = 0;
  std::string guid;
  int32_t bEnableTime = 0;
  date_time_param beginTime;
  date_time_param endTime;
  std::string getSessionId;
  std::string res;
};

struct control_passback_param : envr_info_param {
  int32_t controlType = 0;
};

struct del_passback_param : envr_info_param {
  int32_t delType = 0;
  int32_t taskID = 0;
  std::string guid;
  std::string res;
};

struct passback_url_param {
  std::string guid;
  std::string url;
  std::string res;
};

struct executable_result_item {
  std::string guid;
  int32_t bSuccess = 0;
  int32_t bExecutable = 0;
  int32_t unExecutableReason = 0;
  std::string res;
};

struct passback_task_item {
  std::string guid;
  int32_t taskID = 0;
  date_time_param startTime;
  date_time_param stopTime;
  int32_t taskStatus = 0;
  date_time_param executeStartTime;
  date_time_param executeStopTime;
};

// An empty task list is a valid value; status and getSessionId belong to the whole answer, not to
// one task.
struct get_passback_result {
  std::vector<passback_task_item> tasks;
  int32_t status = 0;
  std::string getSessionId;
};

}  // namespace storesvc
