// The platform's resource service, for dremmick.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "soaptestbed/TextResultServer.h"

namespace soaptestbed {

class DremmickServer : public TextResultServer {
 public:
  // The answer for a search that names a resource by its index code;
  // nullopt: the one result text.
  using Answerer = std::function<std::optional<std::string>(const std::string& indexCode)>;

  DremmickServer();
  void SetAnswerer(Answerer answerer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answerer_ = std::move(answerer);
  }

  // For the handler.
  static int AnswerSearch(struct soap* soap, const std::string* indexCode, std::string*& out);

 private:
  Answerer answerer_;
};

}  // namespace soaptestbed
