/*
 * Prepares a gSOAP proxy for calls to the lock service and reads the fault text afterwards.
 * Construction sets the namespaces and call bounds, applySettings then adds the handle's settings
 * and must run before the call. The destructor releases the proxy's memory, so answers have to be
 * copied out while the context lives.
 */
#include "storesvc/LockRecordContext.h"

#include <sys/socket.h>

#include "storesvc/IOperBase.h"
#include "storesvc/SearchSoapContext.h"

#ifndef HALVORING_LOCKRECORD_NS_HOST
#error HALVORING_LOCKRECORD_NS_HOST names the host part of the lock service namespace
#endif

namespace storesvc {

namespace {

#define HALV_LOCK_URI(tail) "http://" HALVORING_LOCKRECORD_NS_HOST "/lockrecord" tail

// gSOAP reads this table up to the row of null pointers, so that row must stay last.
const struct Namespace kLockNamespaces[] = {
    HALV_NS_ENVELOPE,
    {"lockrecord11", HALV_LOCK_URI("/lockrecordSoap"), nullptr, nullptr},
    {"lockrecord", HALV_LOCK_URI(""), nullptr, nullptr},
    {"lockrecord12", HALV_LOCK_URI("/lockrecordSoap12"), nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

}  // namespace

const struct Namespace* lockrecordNamespaces() { return kLockNamespaces; }

LockRecordContext::LockRecordContext() : proxy(SOAP_C_UTFSTRING, SOAP_C_UTFSTRING) {
  soap_set_namespaces(proxy.soap, kLockNamespaces);
  applyCallBounds(proxy.soap);
  // Writing to a connection the peer has closed then returns an error instead of raising SIGPIPE,
  // which would by default end the host process.
  proxy.soap->socket_flags = MSG_NOSIGNAL;
}

LockRecordContext::~LockRecordContext() { proxy.destroy(); }

void LockRecordContext::applySettings(const IOperBase& settings) {
  applyHandleSettings(proxy.soap, settings);
  https = settings.https;
}

std::string LockRecordContext::lastFaultText() const {
  const int error = proxy.soap->error;
  // Other errors, such as a failed connection, carry no SOAP fault and give an empty text.
  if (error != SOAP_CLI_FAULT && error != SOAP_SVR_FAULT && error != SOAP_FAULT) return {};
  const char* reason = soap_fault_string(proxy.soap);
  // Building a std::string from a null pointer is undefined, so a missing reason becomes an empty
  // text.
  return reason != nullptr ? reason : "";
}

}  // namespace storesvc
