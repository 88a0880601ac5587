// The record server's search service and a PC-based NVR's recorder search
// service, for the storage-service library: generated from the library's
// own message definitions, answering every text operation with the text
// the test sets (a record list whose play URLs point at the test's media
// server, or any other document), the existence, channel and monthly
// operations with the values set here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "soaptestbed/TextResultServer.h"

namespace soaptestbed {

class SearchServer : public TextResultServer {
 public:
  SearchServer();
  // Answers of the existence, channel and monthly operations.
  void SetExists(bool exists);
  void SetChannel(int channel);
  // error 0 and one record value per day; `withDistribution` false leaves
  // the distribution out of the answer.
  void SetMonthly(int error, std::vector<int> days, bool withDistribution = true);

  bool exists() const;
  int channel() const;
  int monthlyError() const;
  std::vector<int> monthlyDays() const;
  bool monthlyWithDistribution() const;

 private:
  bool exists_ = false;
  int channel_ = 0;
  int monthlyError_ = 0;
  std::vector<int> days_;
  bool withDistribution_ = true;
};

// A record list of `segments` one-minute recordings of `camera` from
// `begin` on, whose play URLs point at the stream server `streamHost`:`port`
// (the testbed's media server plays them), with the segment-list URL first.
std::string RecordList(const std::string& streamHost, int port, const std::string& camera, int64_t begin,
                       int segments);

// The recorder search service: QueryNvrRecordXml answers the result text.
class NvrSearchServer : public TextResultServer {
 public:
  NvrSearchServer();
};

}  // namespace soaptestbed
