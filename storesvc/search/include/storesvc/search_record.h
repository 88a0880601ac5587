// Handle of the record-search family.
//
// The readers turn the caller's query texts (code page 936 XML) into the
// parameter records of the search operations; each returns false, after one
// error line, when the text is unusable, and the operation then answers
// "bad input" without contacting a server. The stream target (stream
// address, port and receive address) is returned beside the record.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "storesvc/IOperBase.h"
#include "storesvc/direct_query_record_param.h"
#include "storesvc/direct_query_record_param_ex.h"
#include "storesvc/monthly_dis_param.h"
#include "storesvc/monthly_dis_result.h"
#include "storesvc/pargoss_server_info.h"
#include "storesvc/query_record_param.h"
#include "storesvc/query_record_param_ex.h"
#include "storesvc/smart_segment.h"

namespace storesvc {

class search_record : public IOperBase {
 public:
  search_record() = default;
  // Ends the chunked gateway searches left open and logs out their logins.
  ~search_record() override;

  // Record query (device, NVR, eNVR, Oskelm storage, PC-NVR).
  static bool _parseUrlXml(const std::string& queryXml, query_record_param& param, std::string& streamIp,
                           int& streamPort, std::string& receiveIp);
  // Extended record query (device, NVR, eNVR).
  static bool _parseUrlXmlEx(const std::string& queryXml, query_record_param_ex& param, std::string& streamIp,
                             int& streamPort, std::string& receiveIp);
  // Direct device query, plain and extended.
  static bool _parseUrlXml(const std::string& queryXml, direct_query_record_param& param, std::string& streamIp,
                           int& streamPort);
  static bool _parseUrlXmlEx(const std::string& queryXml, direct_query_record_param_ex& param,
                             std::string& streamIp, int& streamPort);
  // Existence query: Guid, BeginTime and EndTime only.
  static bool _parseFindRecordXmlEx(const std::string& queryXml, query_record_param_ex& param);
  static bool _parseMonthlyDisInfoXml(const std::string& queryXml, monthly_dis_param& param);
  static bool _parseQueryChannelIdInputXml(const std::string& queryXml, std::string& guid, std::string& nvrIndexCode);
  static bool _parsePargossInfoXml(const std::string& queryXml, pargoss_server_info& info);
  // True when an extended direct query is the device form (a QueryCondition
  // root without StorageType); otherwise the text goes to the service as it is.
  static bool _matchDirectQueryDevRecordXmlEx(const std::string& queryXml);

  // The full play-URL rewrite: segment-list, play and direct URLs.
  // dropCredentials 0 keeps a "user:password@" part, 1 replaces it.
  bool _reBuildQueryResultXml(const std::string& receiveIp, std::string& result, const std::string& streamIp,
                              int streamPort, const std::string& answer, int dropCredentials);

  // Search-service operations. Each answers 0, -3 when the query cannot be
  // read or a required address is empty or not a host, -1 when the answer
  // cannot be turned into the result text, and otherwise the service
  // operation's code (-1, -2). The result text is written only on success.
  using Text = std::string;
  int devQueryRecordXml(const Text& ip, int port, const Text& queryXml, Text& result);
  int devQueryRecordXmlEx(const Text& ip, int port, const Text& queryXml, Text& result);
  int devDirectQueryRecordXml(const Text& ip, int port, const Text& queryXml, Text& result);
  int devDirectQueryRecordXmlEx(const Text& ip, int port, const Text& queryXml, Text& result);
  int envrQueryRecordXml(const Text& ip, int port, const Text& queryXml, Text& result);
  int envrQueryRecordXmlEx(const Text& ip, int port, const Text& queryXml, Text& result);
  int nvrQueryRecordXml(const Text& ip, int port, const Text& queryXml, Text& result);
  int nvrQueryRecordXmlEx(const Text& ip, int port, const Text& queryXml, Text& result);
  int OskelmStoreXml(const Text& ip, int port, const Text& queryXml, Text& result);
  int nvrdirectQueryRecordXml(const Text& ip, int port, const Text& queryXml, Text& result);
  int DirectQueryRecordXmlEx(const Text& ip, int port, const Text& queryXml, Text& result);
  int devFindRecord(const Text& ip, int port, const Text& queryXml, Text& result);
  int envrFindRecord(const Text& ip, int port, const Text& queryXml, Text& result);
  int nvrFindRecord(const Text& ip, int port, const Text& queryXml, Text& result);
  int DeviceMonthlyDistribution(const Text& ip, int port, const Text& queryXml, Text& result);
  int nvrMonthlyDistribution(const Text& ip, int port, const Text& queryXml, Text& result);
  int envrMonthlyDistribution(const Text& ip, int port, const Text& queryXml, Text& result);
  int OskelmMonthlyDistribution(const Text& ip, int port, const Text& queryXml, Text& result);
  int QueryNvrOrCVRChannelIdByGuid(const Text& ip, int port, const Text& queryXml, Text& result);
  int DeviceSmartSearchXml(const Text& ip, int port, const Text& queryXml, Text& result);
  int QueryEnvrSmartSearchXml(const Text& ip, int port, const Text& queryXml, Text& result);
  int OskelmStoreSmartSearchXml(const Text& ip, int port, const Text& queryXml, Text& result);
  int OskelmGetSmartIPCAbility(const Text& ip, int port, const Text& queryXml, Text& result);
  int DevicePosSearchXml(const Text& ip, int port, const Text& queryXml, Text& result);
  int CardNumQueryRecordXmlEx(const Text& ip, int port, const Text& queryXml, Text& result);
  int directDevQueryDeviceAbilityInfo(const Text& user, const Text& password, const Text& queryXml,
                                      const Text& ip, int port, const Text& deviceIp, int devicePort, Text& result);

  // Gateway searches. Codes: 0, -3 missing arguments or an unreadable (or
  // too long) server text, -5 login refused, -6 the caller's buffer is too
  // small, -1 any other failure; next chunk: 2001 end of data, 2002 not
  // ready yet. Texts are passed to the gateway as they are.
  int QuerySmartSearchXmlByPargoss(const char* queryXml, const char* serverXml, Text& result);
  int QuerySmartEventXmlByPargoss(const char* queryXml, const char* serverXml, Text& result);
  // `param`: the detection parameter block; `pictures`: the caller's 64
  // picture entries, 152 bytes apart.
  int DetectImageByPargoss(Text& result, const void* param, const char* serverXml, const void* pictures);
  int SmartSearchPictureByPargoss(const char* serverXml, const char* param, int value1, int value2, int* search);
  int FindNextSmartPictureByPargoss(Text& result, int search);
  int CloseSmartSearchPictureByPargoss(int search);
  int GetPictureByNameByPargoss(const char* param, const char* serverXml, char* buffer, int size, int* returned);
  int FindTrafficDataByPargoss(const char* serverXml, const char* param, int* search);
  int FindNextTrafficDataByPargoss(Text& result, int search);
  int CloseFindTrafficDataByPargoss(int search);
  int FindTrafficFlowByPargoss(const char* serverXml, const char* param, int* search);
  int FindNextTrafficFlowByPargoss(Text& result, int search);
  int CloseFindTrafficFlowByPargoss(int search);

  static bool _buildSmartSearchXml(const std::vector<smart_segment>& segments, const char* flag, Text& result);

  // Result documents.
  static bool _reBuildFindResultXml(bool exists, Text& result);
  static bool _buildMonthlyDisResultXml(const monthly_dis_result& r, Text& result);
  static bool _BuildQueryChannelIdResXml(int channelNo, Text& result);

  std::string resultText;    // answer of the last successful operation
  std::string errorText;     // fault string of the last failed call
  int pargossLoginId = -1;   // login of the chunked search started last, -1 for none

  // The chunked gateway searches of this handle, each with its own login,
  // so that starting one does not orphan another's login.
  struct PargossSession {
    int login = -1;
    int32_t (*close)(int32_t) = nullptr;
  };
  std::map<int, PargossSession> pargossSessions;

  // Steps shared by every service call: entry line, host check, a call
  // context with the handle's settings, the call, the fault text on failure.
  template <class Call>
  int runCall(const char* fn, const Text& ip, int port, const Text& queryXml, Call call);
  // Record queries: the play-URL rewrite when a stream address was given and
  // the port rule holds.
  int finishRecordQuery(const char* fn, const Text& answer, const Text& streamIp, int streamPort,
                        const Text& receiveIp, bool keepCredentials, bool rewrite, Text& result);
};

}  // namespace storesvc
