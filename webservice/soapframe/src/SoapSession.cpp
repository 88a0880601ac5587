#include "soapframe/SoapSession.h"

#include <sys/socket.h>

#include <mutex>
#include <string>

#include "soapframe/SoapSettings.h"

namespace soapframe {

namespace {

const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

bool SetUpTls(struct soap* soap) {
  // The TLS layer of the runtime is process-wide; once is enough.
  static std::once_flag once;
  std::call_once(once, [] { soap_ssl_init(); });
  const std::string caFile = Setting(kCaFileSetting, "");
  const std::string caPath = Setting(kCaPathSetting, "");
  // SOAP_SSL_DEFAULT verifies the chain and the host name; with no CA
  // setting OpenSSL's default paths (the system store) are trusted.
  return soap_ssl_client_context(soap, SOAP_SSL_DEFAULT, nullptr, nullptr, OrNull(caFile),
                                 OrNull(caPath), nullptr) == SOAP_OK;
}

}  // namespace

SoapSession::SoapSession(const Namespace* namespaces, bool withTls)
    : namespaces_(namespaces), withTls_(withTls) {}

SoapSession::~SoapSession() { TearDown(); }

bool SoapSession::Ensure() {
  if (soap_ != nullptr) return true;
  // The same string mode both ways: UTF-8 bytes pass the runtime unchanged.
  soap_ = soap_new2(SOAP_C_UTFSTRING, SOAP_C_UTFSTRING);
  if (soap_ == nullptr) return false;
  if (withTls_ && !SetUpTls(soap_)) {
    TearDown();
    return false;
  }
  soap_->recv_timeout = kTimeoutSeconds;
  soap_->send_timeout = kTimeoutSeconds;
  soap_->connect_timeout = kTimeoutSeconds;
  soap_->accept_timeout = kTimeoutSeconds;
  soap_->transfer_timeout = kTransferTimeoutSeconds;
  soap_->recv_maxlength = kMaxAnswerBytes;
  // A peer that closes early must not raise SIGPIPE in the calling program.
  soap_->socket_flags = MSG_NOSIGNAL;
  soap_set_namespaces(soap_, namespaces_);
  return true;
}

void SoapSession::TearDown() {
  if (soap_ == nullptr) return;
  soap_destroy(soap_);
  soap_end(soap_);
  soap_free(soap_);
  soap_ = nullptr;
}

}  // namespace soapframe
