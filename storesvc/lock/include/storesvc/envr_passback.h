// Handle of the eNVR pass-back family: manual pass-back tasks on eNVR/CVR
// recorders (set, check, stream information, get, control, delete).
#pragma once

#include <string>
#include <vector>

#include "storesvc/IOperBase.h"
#include "storesvc/envr_passback_param.h"

namespace storesvc {

class envr_passback : public IOperBase {
 public:
  envr_passback() = default;

  using Text = std::string;

  // 0, -1, -2 or -3 (-3 only for an unreadable set document); set, check
  // and get leave their result document in the result text.
  int SetPassBackManualRecord(const Text& ip, int port, const Text& xml);
  int CheckPassBackManualExecutable(const Text& ip, int port, const Text& xml);
  int SetPassBackManualRecordStreamInfo(const Text& ip, int port, const Text& xml);
  int GetPassBackManualRecord(const Text& ip, int port, const Text& xml);
  int ControlPassBackManualRecord(const Text& ip, int port, const Text& xml);
  int DeletePassBackManualRecord(const Text& ip, int port, const Text& xml);

  static bool _parseSetEnvrPassbackParam(const Text& xml, text_list_param& out);
  static bool _parseCheckEnvrPassbackExecuteParam(const Text& xml, check_executable_param& out);
  static bool _parseSetEnvrPassbackUrlParam(const Text& xml, passback_url_param& out);
  static bool _parseGetEnvrPassbackParam(const Text& xml, get_passback_param& out);
  static bool _parseControlEnvrPassbackParam(const Text& xml, control_passback_param& out);
  static bool _parseDelEnvrPassbackParam(const Text& xml, del_passback_param& out);
  static bool _buildSetEnvrPassbackResult(const std::vector<bool>& answers, Text& out);
  static bool _buildCheckEnvrPassbackExecuteResult(const std::vector<executable_result_item>& items, Text& out);
  static bool _buildGetEnvrPassbackResult(const get_passback_result& result, Text& out);

  std::string resultText;  // result document of the last successful set, check or get call
  std::string errorText;   // fault string of the last failed call
};

}  // namespace storesvc
