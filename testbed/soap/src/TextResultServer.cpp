/*
 * Keeps one optional text as the answer for SOAP operations: Answer copies it under the mutex,
 * returns any fault first, and leaves the output pointer alone when no text is set.
 */
#include "soaptestbed/TextResultServer.h"

namespace soaptestbed {

void TextResultServer::SetResult(std::optional<std::string> result) {
  std::lock_guard<std::mutex> lock(mutex_);
  result_ = std::move(result);
}

std::optional<std::string> TextResultServer::Result() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

int TextResultServer::Answer(struct soap* soap, std::string*& out) {
  int fault = SOAP_OK;
  auto* server = static_cast<TextResultServer*>(Begin(soap, &fault));
  const auto result = server->Result();
  if (fault != SOAP_OK) return fault;
  if (result) out = server->Keep(*result);
  return SOAP_OK;
}

}  // namespace soaptestbed
