// The unified storage-service operations. Each runs one request on the call
// context the handle prepared and answers 0 or its code: 1001 a request part
// not allocated, 1002 the transport failed (runtime errors 27-29), 1003 the
// TLS client context not set up (nothing sent), else the operation's own
// failure code (5002 to 5006, 12019). Outputs are written only on success.
#pragma once

#include <string>

#include "storesvc/StoreServiceContext.h"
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

class storeservice_realize {
 public:
  using Ctx = StoreServiceContext;
  using Text = std::string;

  static int ManualRecord(Ctx& c, const Text& ip, int port, const storeservice_manual_param& p);
  static int SearchCameraRecord(const storeservice_search_param& p, Text& out, Ctx& c, const Text& ip, int port);
  static int DirectSearchCameraRecord(const Text& queryXml, Text& out, Ctx& c, const Text& ip, int port);
  static int GetCameraStream(const storeservice_stream_query_param& p, Ctx& c, const Text& ip, int port,
                             camera_stream_list& list);
  static int FindCameraRecord(const Text& queryXml, Text& out, Ctx& c, const Text& ip, int port);
  static int LockCameraRecord(int& result, const storeservice_lock_param& p, Ctx& c, const Text& ip, int port);
  static int UnLockCameraRecord(int& result, const storeservice_unlock_param& p, Ctx& c, const Text& ip, int port);
  // The recorder search of a PC-based NVR on a context of its own (fixed
  // 10/10/30 s); only `c.https` is read, a fault string is left in `c.errorText`.
  static int QueryPcnvrRecordXML(Ctx& c, const Text& ip, int port, const storeservice_pcnvr_param& p, Text& out);
  // Leaves `c.errorText` alone.
  static int SearchRecordMonthly(const storeservice_monthly_param& p, monthly_dis_result& days, Ctx& c,
                                 const Text& ip, int port);
};

}  // namespace storesvc
