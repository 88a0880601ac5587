/*
 * Wraps a gSOAP proxy for the NVR recording service so that its set-up and clean-up follow the
 * life of one object. The constructor installs the namespace table and socket flags, applySettings
 * then copies a handle's settings on, and lastFaultText is read after a failed call, before the
 * object goes.
 */
#include "storesvc/NvrRecordContext.h"

#include <sys/socket.h>

#include "storesvc/IOperBase.h"
#include "storesvc/SearchSoapContext.h"

#ifndef HALVORING_NVR_NS_HOST
#error HALVORING_NVR_NS_HOST names the host part of the NVR service namespace
#endif

namespace storesvc {

namespace {

#define HALV_NVR_URI(tail) "http://" HALVORING_NVR_NS_HOST "/nvr" tail

const struct Namespace kNvrNamespaces[] = {
    HALV_NS_ENVELOPE,
    {"nvr11", HALV_NVR_URI("/nvrSoap"), nullptr, nullptr},
    {"nvr", HALV_NVR_URI(""), nullptr, nullptr},
    {"nvr12", HALV_NVR_URI("/nvrSoap12"), nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

}  // namespace

const struct Namespace* nvrRecordNamespaces() { return kNvrNamespaces; }

NvrRecordContext::NvrRecordContext() : proxy(SOAP_C_UTFSTRING, SOAP_C_UTFSTRING) {
  soap_set_namespaces(proxy.soap, kNvrNamespaces);
  // With this flag a send on a connection the peer has closed returns an error; without it the
  // SIGPIPE signal would by default end the whole process.
  proxy.soap->socket_flags = MSG_NOSIGNAL;
}

NvrRecordContext::~NvrRecordContext() { proxy.destroy(); }

void NvrRecordContext::applySettings(const IOperBase& settings) {
  applyHandleSettings(proxy.soap, settings);
  https = settings.https;
}

// Transport and other errors give an empty text; just the three fault codes lead to a fault
// string.
std::string NvrRecordContext::lastFaultText() const {
  const int error = proxy.soap->error;
  if (error != SOAP_CLI_FAULT && error != SOAP_SVR_FAULT && error != SOAP_FAULT) return {};
  const char* reason = soap_fault_string(proxy.soap);
  return reason != nullptr ? reason : "";
}

}  // namespace storesvc
