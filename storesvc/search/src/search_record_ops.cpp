// Record queries of the record-search handle.
#include "SearchRecordCall.h"

namespace storesvc {

namespace {

using Realize = search_record_realize;

// Shared exit for a query its reader rejects: -3 goes back to the caller before any service call
// is made. The query text is masked because it is written to the log.
int parseFailed(const char* fn, const std::string& queryXml) {
  HALV_LOG_ERR(fn, kHandleFailCode, "_parseUrl fail,url=%s", maskSecretsForLog(queryXml).c_str());
  return -3;
}

// A record query read by the reader of its record type, then the service
// call and the rewrite. `aboveZero` is the port rule of the device query.
template <class Param, class Op>
int recordQuery(search_record& h, const char* fn, const std::string& ip, int port, const std::string& queryXml,
                std::string& result, bool keepCredentials, bool aboveZero, Op op) {
  // These start empty or zero, and a reader without a receiveIp argument leaves that one empty all
  // the way to the rewrite.
  Param param;
  std::string streamIp;
  std::string receiveIp;
  int streamPort = 0;
  bool read = false;
  // The reader is picked at compile time from Param, so each instantiation contains one branch
  // only. The last branch takes every type not named above it; a new parameter type therefore
  // needs its own branch unless the direct Ex reader suits it.
  if constexpr (std::is_same_v<Param, query_record_param>) {
    read = search_record::_parseUrlXml(queryXml, param, streamIp, streamPort, receiveIp);
  } else if constexpr (std::is_same_v<Param, query_record_param_ex>) {
    read = search_record::_parseUrlXmlEx(queryXml, param, streamIp, streamPort, receiveIp);
  } else if constexpr (std::is_same_v<Param, direct_query_record_param>) {
    read = search_record::_parseUrlXml(queryXml, param, streamIp, streamPort);
  } else {
    read = search_record::_parseUrlXmlEx(queryXml, param, streamIp, streamPort);
  }
  if (!read) return parseFailed(fn, queryXml);
  std::string answer;
  // The lambda adapts the operation to runCall by binding the parsed parameters and the local
  // answer by reference. A non-zero code returns at once, with result still untouched by this
  // function.
  const int rc = h.runCall(fn, ip, port, queryXml, [&](SearchSoapContext& c) { return op(c, ip, port, param, answer); });
  if (rc != 0) return rc;
  // Without a stream address there is nothing to rewrite to. The port decides the rest: with port
  // 0 the rewrite is skipped when aboveZero is set and done when it is not, and a negative port
  // skips it in both cases.
  const bool rewrite = !streamIp.empty() && (aboveZero ? streamPort > 0 : streamPort >= 0);
  return h.finishRecordQuery(fn, answer, streamIp, streamPort, receiveIp, keepCredentials, rewrite, result);
}

}  // namespace

// Last step of a record query whose service call returned 0. The answer is either copied through
// as it came or rewritten to the stream address, and only a failed rewrite turns the successful
// call into -1.
int search_record::finishRecordQuery(const char* fn, const Text& answer, const Text& streamIp, int streamPort,
                                     const Text& receiveIp, bool keepCredentials, bool rewrite, Text& result) {
  if (!rewrite) {
    result = answer;
  } else if (!_reBuildQueryResultXml(receiveIp, result, streamIp, streamPort, answer, keepCredentials ? 0 : 1)) {
    // The rewrite writes straight into result, so it is cleared on failure and the caller sees no
    // partial text next to the -1.
    HALV_LOG_ERR(fn, kHandleFailCode, "_reBuildQueryResultXml fail,url=%s", streamIp.c_str());
    result.clear();
    return -1;
  }
  // The caller gets the full text; only the logged copy is masked.
  HALV_LOG(MIRREL_DETAIL, fn, "sucessful, result=%s", maskSecretsForLog(result).c_str());
  return 0;
}

// The one query that passes aboveZero as true: a query naming a stream address with port 0 gets
// the service's answer back unchanged, where the others would have it rewritten. The two flags
// stand side by side, keepCredentials first, so mind their order when editing.
int search_record::devQueryRecordXml(const Text& ip, int port, const Text& queryXml, Text& result) {
  return recordQuery<query_record_param>(*this, "search_record::devQueryRecordXml", ip, port, queryXml, result,
                                         false, true, &Realize::devQueryRecordXml);
}

int search_record::devQueryRecordXmlEx(const Text& ip, int port, const Text& queryXml, Text& result) {
  return recordQuery<query_record_param_ex>(*this, "search_record::devQueryRecordXmlEx", ip, port, queryXml,
                                            result, false, false, &Realize::devQueryRecordXmlEx);
}

// The direct parameter type selects the reader without a receiveIp, so the rewrite is given an
// empty one.
int search_record::devDirectQueryRecordXml(const Text& ip, int port, const Text& queryXml, Text& result) {
  return recordQuery<direct_query_record_param>(*this, "search_record::devDirectQueryRecordXml", ip, port,
                                                queryXml, result, false, false, &Realize::directDevQueryRecordXml);
}

int search_record::devDirectQueryRecordXmlEx(const Text& ip, int port, const Text& queryXml, Text& result) {
  return recordQuery<direct_query_record_param_ex>(*this, "search_record::devDirectQueryRecordXmlEx", ip, port,
                                                   queryXml, result, false, false,
                                                   &Realize::directDevQueryRecordXmlEx);
}

int search_record::envrQueryRecordXml(const Text& ip, int port, const Text& queryXml, Text& result) {
  return recordQuery<query_record_param>(*this, "search_record::envrQueryRecordXml", ip, port, queryXml, result,
                                         false, false, &Realize::envrQueryRecordXml);
}

int search_record::envrQueryRecordXmlEx(const Text& ip, int port, const Text& queryXml, Text& result) {
  return recordQuery<query_record_param_ex>(*this, "search_record::envrQueryRecordXmlEx", ip, port, queryXml,
                                            result, false, false, &Realize::envrQueryRecordXmlEx);
}

int search_record::nvrQueryRecordXml(const Text& ip, int port, const Text& queryXml, Text& result) {
  return recordQuery<query_record_param>(*this, "search_record::nvrQueryRecordXml", ip, port, queryXml, result,
                                         false, false, &Realize::nvrQueryRecordXml);
}

int search_record::nvrQueryRecordXmlEx(const Text& ip, int port, const Text& queryXml, Text& result) {
  return recordQuery<query_record_param_ex>(*this, "search_record::nvrQueryRecordXmlEx", ip, port, queryXml,
                                            result, false, false, &Realize::nvrQueryRecordXmlEx);
}

// The only query here that keeps credentials: true becomes dropCredentials 0 in finishRecordQuery,
// and that sets keepCredentials in the rewrite target.
int search_record::OskelmStoreXml(const Text& ip, int port, const Text& queryXml, Text& result) {
  return recordQuery<query_record_param>(*this, "search_record::OskelmStoreXml", ip, port, queryXml, result, true,
                                         false, &Realize::oskelmStoreXml);
}

// Despite the name it uses query_record_param and so the ordinary reader, which also fills
// receiveIp; it differs from nvrQueryRecordXml only in the operation called and the logged name.
int search_record::nvrdirectQueryRecordXml(const Text& ip, int port, const Text& queryXml, Text& result) {
  return recordQuery<query_record_param>(*this, "search_record::nvrdirectQueryRecordXml", ip, port, queryXml,
                                         result, false, false, &Realize::QueryidrectPcnvrRecordXML);
}

// Two routes with different results: a matching query is parsed and its answer may be rewritten,
// while any other query skips both steps.
int search_record::DirectQueryRecordXmlEx(const Text& ip, int port, const Text& queryXml, Text& result) {
  if (_matchDirectQueryDevRecordXmlEx(queryXml)) return devDirectQueryRecordXmlEx(ip, port, queryXml, result);
  // StorageType is the service's to read: the text goes as it came.
  return runCall("search_record::DirectQueryRecordXmlEx", ip, port, queryXml, [&](SearchSoapContext& c) {
    // The operation fills the caller's result directly, so no stream address is applied on this
    // route.
    return Realize::directQueryRecordXmlEx(c, ip, port, queryXml, result);
  });
}

}  // namespace storesvc
