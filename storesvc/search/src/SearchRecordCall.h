// The common frame of the record-search handle's service calls.
#pragma once

#include "storesvc/LogMask.h"
#include "storesvc/SearchLog.h"
#include "storesvc/SearchSoapContext.h"
#include "storesvc/TextHelpers.h"
#include "storesvc/search_record.h"
#include "storesvc/search_record_realize.h"

namespace storesvc {

// Code of the handle's own failure lines.
constexpr int kHandleFailCode = 1001;

template <class Call>
int search_record::runCall(const char* fn, const Text& ip, int port, const Text& queryXml, Call call) {
  HALV_LOG(MIRREL_DETAIL, fn, "drumtalIp=%s, drumtalPort=%d, queryXml=%s", ip.c_str(), port,
           maskSecretsForLog(queryXml).c_str());
  // The address becomes the host of the endpoint URL: nothing in it may
  // move the request elsewhere.
  if (!isHostText(ip)) {
    HALV_LOG_ERR(fn, kHandleFailCode, "drumtalip is not a host, fail, drumtalIp=%s", ip.c_str());
    return -3;
  }
  SearchSoapContext context;
  context.applySettings(*this);
  const int rc = call(context);
  if (rc != 0) {
    errorText = search_record_realize::GetWSErrorInfo(context);
    HALV_LOG_ERR(fn, kHandleFailCode, "call fail, ret=%d, drumtalIp=%s, drumtalPort=%d", rc, ip.c_str(), port);
  }
  return rc;
}

}  // namespace storesvc
