// Handle of the backup family.
#pragma once

#include <string>

#include "storesvc/IOperBase.h"
#include "storesvc/query_record_param.h"

namespace storesvc {

class nvr_backuprecord : public IOperBase {
 public:
  nvr_backuprecord() = default;

  // One backup command document (code page 936, sent unread) to a PC-based
  // NVR's backup service: 0, -1 (also when the recorder refuses it), -2.
  int SetOneBackupCommand(const std::string& ip, const std::string& cmd, int port);
  // A record query to the PC-based NVR with the handle's settings; on 0 the
  // result text holds the answer, its play URLs rewritten when the query
  // names a stream address.
  int pcnvrQueryRecordXml(const std::string& queryXml, const std::string& ip, int port);
  // QueryCondition: Guid, BeginTime, EndTime, RecTypes required, StreamIp
  // and StreamPort optional.
  static bool _parseUrlXml(const std::string& queryXml, query_record_param& param, std::string& streamIp,
                           int& streamPort);

  // Points the play URLs of a PC-NVR query answer at the stream server
  // (the reduced rewrite: segment-list and play URLs, credentials replaced).
  // False when the answer does not parse; `result` is then untouched.
  bool _reBuildQueryResultXml(std::string& result, const std::string& answer, const std::string& streamIp,
                              int streamPort);

  std::string resultText;  // answer of the last successful query or task operation
};

}  // namespace storesvc
