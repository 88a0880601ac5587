// The searches of the access-gateway stand-in. Each search kind answers
// from a script the test sets: a list of steps, each a chunk text or a
// status (1013 "not ready", any other gateway error); after the last step
// the search reports its end of data (1012). Starts are recorded.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace testbed {

class AccessGatewaySearches {
 public:
  struct STEP {
    int status = 0;     // 0: a chunk
    std::string text;   // the chunk
    bool last = false;  // the gateway flags it as the last chunk
  };
  struct START {
    int kind = 0;
    int value1 = 0;
    int value2 = 0;
    std::string param;
  };

  // kind: 1 smart record, 2 event record, 3 picture, 4 traffic data, 5 traffic flow.
  void SetScript(int kind, std::vector<STEP> steps);
  // Every next call of the kind answers 1013, for ever.
  void SetNeverReady(int kind, bool on);
  // Starts of the kind fail with this gateway error (0: they succeed).
  void SetStartError(int kind, int error);
  void SetDetectAnswer(int status, const std::string& text);
  void SetPicture(int status, const std::string& bytes);

  std::vector<START> Starts() const;
  std::vector<std::string> DetectRequests() const;
  int OpenSearches() const;
  int NextCalls() const;

  // The answer body (status first) of a search, detection or picture request.
  std::string Answer(uint32_t kind, const std::string& body);

 private:
  struct RUNNING {
    int kind = 0;
    std::vector<STEP> steps;
    size_t next = 0;
  };
  std::string Start(const std::string& body);
  std::string Next(const std::string& body);

  mutable std::mutex lock_;
  std::map<int, std::vector<STEP>> scripts_;
  std::map<int, bool> neverReady_;
  std::map<int, int> startErrors_;
  std::map<int32_t, RUNNING> running_;
  int32_t nextId_ = 100;
  int nextCalls_ = 0;
  int detectStatus_ = 0;
  std::string detectText_;
  int pictureStatus_ = 0;
  std::string picture_;
  std::vector<START> starts_;
  std::vector<std::string> detects_;
};

}  // namespace testbed
