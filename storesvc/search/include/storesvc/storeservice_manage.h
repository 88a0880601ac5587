// Handle of the unified storage-service family.
//
// Each operation reads the caller's XML (code page 936) into its parameter
// record, runs one storage-service operation on a call context made for it
// with the handle's settings and builds the result text. Codes: 0; 1 the
// text is not usable (parse error, wrong root, a required child missing) or
// the address is not a host; otherwise the storage-service operation's code
// or that of the result step (5002, 5006, 12019).
#pragma once

#include <string>

#include "storesvc/IOperBase.h"
#include "storesvc/camera_stream_list.h"
#include "storesvc/monthly_dis_result.h"
#include "storesvc/storeservice_lock_param.h"
#include "storesvc/storeservice_manual_param.h"
#include "storesvc/storeservice_monthly_param.h"
#include "storesvc/storeservice_pcnvr_param.h"
#include "storesvc/storeservice_search_param.h"
#include "storesvc/storeservice_stream_query_param.h"
#include "storesvc/storeservice_unlock_param.h"

namespace storesvc {

class storeservice_manage : public IOperBase {
 public:
  storeservice_manage() = default;
  using Text = std::string;

  int ManualRecord(const Text& ip, int port, const Text& inputXml);
  int SearchCameraRecord(const Text& ip, int port, const Text& queryXml, Text& result);
  int GetCameraStream(const Text& ip, int port, const Text& queryXml, Text& result);
  int FindCameraRecord(const Text& ip, int port, const Text& queryXml, Text& result);
  int LockCameraRecord(const Text& ip, int port, const Text& inputXml);
  int UnLockCameraRecord(const Text& ip, int port, const Text& inputXml);
  int DircetSearchPcnvrRecord(const Text& ip, int port, const Text& queryXml, Text& result);
  int SearchRecordMonthly(const Text& ip, int port, const Text& queryXml, Text& result);

  // Readers of the caller's documents; false after one error line.
  static bool _parseManualRecordXml(const Text& xml, storeservice_manual_param& p);
  // `direct` is set when the condition names a storage device.
  static bool _parseSearchUrlXml(const Text& xml, storeservice_search_param& p, Text& streamIp, int& streamPort,
                                 bool& direct);
  static bool _parseCameraStreamXml(const Text& xml, storeservice_stream_query_param& p);
  static bool _parseLockRecordXml(const Text& xml, storeservice_lock_param& p);
  static bool _parseUnlockRecordXml(const Text& xml, storeservice_unlock_param& p);
  static bool _parsePcnvrSearchXml(const Text& xml, storeservice_pcnvr_param& p, Text& streamIp, int& streamPort);
  static bool _parseMonthlyXml(const Text& xml, storeservice_monthly_param& p);

  static bool _buildCameraStreamXml(const camera_stream_list& list, Text& result);

  // The reduced play-URL rewrite of camera-record and PC-NVR answers.
  bool _reBuildQueryResultXml(std::string& result, const std::string& answer, const std::string& streamIp,
                              int streamPort);

  std::string resultText;  // answer of the last successful operation
  std::string errorText;   // fault string of the last failed call
};

}  // namespace storesvc
