// The search-service operations. Each runs one request on the call context
// the handle prepared and answers 0, -1 (failure; also a SOAP fault and
// every runtime error outside the transport) or -2 (the transport: network
// unreachable, connection refused or dropped, HTTP protocol error). Outputs
// are written only on success; texts go out as UTF-8 and come back as code
// page 936.
#pragma once

#include <string>
#include <vector>

#include "storesvc/SearchSoapContext.h"
#include "storesvc/direct_query_record_param.h"
#include "storesvc/direct_query_record_param_ex.h"
#include "storesvc/monthly_dis_param.h"
#include "storesvc/monthly_dis_result.h"
#include "storesvc/query_record_param.h"
#include "storesvc/pargoss_server_info.h"
#include "storesvc/query_record_param_ex.h"
#include "storesvc/smart_segment.h"

namespace storesvc {

class search_record_realize {
 public:
  using Ctx = SearchSoapContext;
  using Text = std::string;

  // Record lists.
  static int devQueryRecordXml(Ctx& c, const Text& ip, int port, const query_record_param& p, Text& out);
  static int envrQueryRecordXml(Ctx& c, const Text& ip, int port, const query_record_param& p, Text& out);
  static int nvrQueryRecordXml(Ctx& c, const Text& ip, int port, const query_record_param& p, Text& out);
  static int oskelmStoreXml(Ctx& c, const Text& ip, int port, const query_record_param& p, Text& out);
  static int devQueryRecordXmlEx(Ctx& c, const Text& ip, int port, const query_record_param_ex& p, Text& out);
  static int envrQueryRecordXmlEx(Ctx& c, const Text& ip, int port, const query_record_param_ex& p, Text& out);
  static int nvrQueryRecordXmlEx(Ctx& c, const Text& ip, int port, const query_record_param_ex& p, Text& out);
  static int directDevQueryRecordXml(Ctx& c, const Text& ip, int port, const direct_query_record_param& p,
                                     Text& out);
  static int directDevQueryRecordXmlEx(Ctx& c, const Text& ip, int port, const direct_query_record_param_ex& p,
                                       Text& out);
  static int directQueryRecordXmlEx(Ctx& c, const Text& ip, int port, const Text& queryXml, Text& out);
  static int CardNumQueryRecordXmlEx(Ctx& c, const Text& ip, int port, const Text& queryXml, Text& out);
  // Existence: `exists` 1 or 0.
  static int devFindRecord(Ctx& c, const Text& ip, int port, const query_record_param_ex& p, unsigned char& exists);
  static int envrFindRecord(Ctx& c, const Text& ip, int port, const query_record_param_ex& p, unsigned char& exists);
  static int nvrFindRecord(Ctx& c, const Text& ip, int port, const query_record_param_ex& p, unsigned char& exists);

  // Texts passed through.
  static int DeviceSmartSearchXml(Ctx& c, const Text& ip, int port, const Text& query, Text& out);
  static int QueryEnvrSmartSearchXml(Ctx& c, const Text& ip, int port, const Text& query, Text& out);
  static int OskelmStoreSmartSearchXml(Ctx& c, const Text& ip, int port, const Text& query, Text& out);
  // On failure `error` receives the fault string.
  static int DevicePosSearchXml(Ctx& c, const Text& ip, int port, const Text& query, Text& out, Text& error);
  static int directDevQueryDeviceAbilityInfo(Ctx& c, const Text& ip, int port, const Text& deviceIp,
                                             int devicePort, const Text& user, const Text& password,
                                             const Text& query, Text& out);
  static int OskelmGetSmartIPCAbility(Ctx& c, const Text& ip, int port, const Text& guid, Text& out);
  static int QueryNvrOrCVRChannelIdByGuid(Ctx& c, const Text& ip, int port, const Text& guid,
                                          const Text& nvrIndexCode, int& channelNo);

  // Monthly distributions.
  static int DeviceMonthlyDistribution(Ctx& c, const Text& ip, int port, const monthly_dis_param& p,
                                       monthly_dis_result& r);
  static int nvrMonthlyDistribution(Ctx& c, const Text& ip, int port, const monthly_dis_param& p,
                                    monthly_dis_result& r);
  static int envrMonthlyDistribution(Ctx& c, const Text& ip, int port, const monthly_dis_param& p,
                                     monthly_dis_result& r);
  static int OskelmMonthlyDistribution(Ctx& c, const Text& ip, int port, const monthly_dis_param& p,
                                       monthly_dis_result& r);

  // The record query of a PC-based NVR's own recorder service, on a context
  // of its own with fixed time-outs; only `c.https` is read, and a fault
  // string of the answer is left in `c`. 0 or -1 (transport failures too).
  static int QueryidrectPcnvrRecordXML(Ctx& c, const Text& ip, int port, const query_record_param& p, Text& out);

  // Gateway smart and event record searches: log in, start the search with
  // the caller's query text, gather every span chunk by chunk, close, log
  // out. 0 (the list may be empty), -3 no query text or a server text that
  // does not fit the login, -5 login refused, -1 any other failure: a chunk
  // that does not read, a gateway error before the end of data, or a
  // gateway that stays "not ready" past the wait bound.
  static int QuerySmartSearchByPargoss(const pargoss_server_info& server, std::vector<smart_segment>& out,
                                       const char* queryXml);
  static int QuerySmartEventSearchByPargoss(const pargoss_server_info& server, std::vector<smart_segment>& out,
                                            const char* queryXml);
  // One chunk of the smart / event search.
  static bool _ParseSmartRecordResultXml(const std::string& text, smart_segment& segment);
  static bool _ParseSmartEventResultXml(const std::string& text, smart_segment& segment);

  // The fault string of the last answer on `c`; empty when there is none.
  static std::string GetWSErrorInfo(Ctx& c);
};

}  // namespace storesvc
