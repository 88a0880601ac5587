// The platform's video-management service for clients, for gemmroth.
//
// With KeepPresets the service keeps the preset and cruise-path names it is
// given, per camera and kind, and answers the PTZ name lists from them (a
// saved name is in the next answer); otherwise every operation answers with
// the one result text. A platform that serves both live video and
// recordings gives the record query's service its own answer. HoldLists
// keeps each list request waiting (recorded, unanswered) until it is called
// again with false.
#pragma once

#include <condition_variable>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "soaptestbed/TextResultServer.h"

namespace soaptestbed {

class GemmrothServer : public TextResultServer {
 public:
  GemmrothServer();
  ~GemmrothServer() override;
  void HoldLists(bool hold);
  void KeepPresets() {
    std::lock_guard<std::mutex> lock(mutex_);
    keep_ = true;
  }
  // The answer of the record query's service (getDrumtalServiceByCameraIndexCodes)
  // in place of the one result text; nullopt: the one result text.
  void SetDrumtalResult(std::optional<std::string> result) {
    std::lock_guard<std::mutex> lock(mutex_);
    drumtal_ = std::move(result);
  }
  // A name the service holds already (UTF-8).
  void AddPreset(const std::string& camera, int kind, int number, const std::string& name);

  // For the handlers.
  static int AnswerPtzInfos(struct soap* soap, const std::string& camera, int kind, std::string*& out);
  static int AnswerDrumtal(struct soap* soap, std::string*& out);
  static int SavePreset(struct soap* soap, const std::string& camera, int kind, const std::string& name, int number,
                        std::string*& out);

 private:
  std::string Rows(const std::string& camera, int kind) const;

  bool keep_ = false;
  std::optional<std::string> drumtal_;
  bool hold_ = false;
  std::condition_variable released_;
  std::map<std::tuple<std::string, int, int>, std::string> presets_;  // (camera, kind, number) -> name
};

}  // namespace soaptestbed
