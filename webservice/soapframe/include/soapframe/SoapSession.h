// The SOAP context of one exported call.
//
// Every export of the web-service client libraries makes its own session on
// the stack, uses it for one remote operation and tears it down on the way
// out, so nothing (connection, context, cache) outlives the call and exports
// may run on several threads at once.
#pragma once

#include <stdsoap2.h>

namespace soapframe {

// Connect, send, receive and accept time-out of every call.
constexpr int kTimeoutSeconds = 5;
// The whole sending or receiving of one message: a peer that trickles its
// answer byte by byte, each within the step time-out, is still cut off.
constexpr int kTransferTimeoutSeconds = 10;
// The largest answer read. Answers are small texts or records; a larger one
// fails the call before it can fill the memory.
constexpr unsigned long long kMaxAnswerBytes = 16ull * 1024 * 1024;

class SoapSession {
 public:
  // `namespaces` must outlive the session. Sessions without TLS set up no
  // TLS client context (services that are only reached over plain HTTP).
  explicit SoapSession(const Namespace* namespaces, bool withTls = true);
  ~SoapSession();
  SoapSession(const SoapSession&) = delete;
  SoapSession& operator=(const SoapSession&) = delete;

  // Creates the context on first use: UTF-8 texts passed through unchanged,
  // the TLS client context from the trust-store settings, the time-outs and
  // the answer size bound, the library's namespace table. False when any of it fails; then nothing
  // has been sent.
  bool Ensure();
  struct soap* Context() const { return soap_; }
  // Frees everything the context allocated, and the context itself.
  void TearDown();

 private:
  const Namespace* namespaces_;
  bool withTls_;
  struct soap* soap_ = nullptr;
};

}  // namespace soapframe
