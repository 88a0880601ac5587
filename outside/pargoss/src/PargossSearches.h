// The searches started through the client: each search handle names the
// login it runs on and the gateway's own id of the search.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class PargossSearches {
 public:
  // The gateway's search kinds.
  enum Kind : int32_t { SMART_RECORD = 1, EVENT_RECORD = 2, PICTURE = 3, TRAFFIC_DATA = 4, TRAFFIC_FLOW = 5 };

  static PargossSearches& Instance();

  // A search handle, or -1 with the last error set.
  int Start(int login, Kind kind, const char* param, int length, int value1, int value2);
  // One chunk into the buffer: 0 (more may follow), 1 (the gateway's last
  // chunk) or -1 with the last error set.
  int Next(int search, Kind kind, char* buffer, int size, int* length);
  int Close(int search, Kind kind);

 private:
  struct SEARCH {
    int login = -1;
    Kind kind = SMART_RECORD;
    int32_t gatewayId = -1;
  };
  bool Find(int search, Kind kind, SEARCH& out);

  std::mutex m_lock;
  int m_nextHandle = 0;
  std::map<int, SEARCH> m_searches;
};

// The caller's parameter text: `length` counts the terminating zero, which
// is not sent. False for a NULL text or a length below 1.
bool ParamText(const char* param, int length, std::string& out);
