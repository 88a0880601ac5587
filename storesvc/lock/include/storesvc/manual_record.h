// Handle of the manual-record family.
#pragma once

#include <cstdint>
#include <string>

#include "storesvc/IOperBase.h"

namespace storesvc {

// Holds a length in seconds and no start time, unlike the backup condition below, which holds a
// begin and an end as 64-bit times.
struct manual_condition_param {
  std::string guid;  // code page 936
  int32_t recordType = 0;
  int32_t recordSeconds = 0;
};

struct pre_manual_condition_param {
  std::string guid;
  int32_t recordType = 0;
  int32_t recordSeconds = 0;
  int32_t preRecordSeconds = 0;
};

struct backup_condition_param {
  std::string guid;
  int32_t recordType = 0;
  int64_t startTime = 0;
  int64_t endTime = 0;
};

class manual_record : public IOperBase {
 public:
  // Hands the base the same three values as lock_record does; the backup and pass-back handles are
  // default-constructed instead.
  manual_record() : IOperBase(3, 3, 6) {}

  using Text = std::string;

  // The document comes first here, then address and port, while lock_record takes address, port,
  // document. Document and address have the same type, so swapping these two still compiles.
  int devManualRecord(const Text& xml, const Text& ip, int port);
  int nvrManualRecord(const Text& xml, const Text& ip, int port);
  int envrManualRecord(const Text& xml, const Text& ip, int port);
  int OskelmManualRecord(const Text& xml, const Text& ip, int port);
  int pcnvrManualRecordWithParam(const Text& xml, const Text& ip, int port);
  int preManualRecord(const Text& xml, const Text& ip, int port);
  int backupRecord(const Text& xml, const Text& ip, int port);

  // The three readers are static: they fill the caller's record and touch no handle state,
  // errorText included.
  static bool _parseUrlXml(const Text& xml, manual_condition_param& out);
  static bool _parsepreRecordUrlXml(const Text& xml, pre_manual_condition_param& out);
  static bool _parsebackupRecordUrlXml(const Text& xml, backup_condition_param& out);

  std::string errorText;  // fault string of the last failed call
};

}  // namespace storesvc
