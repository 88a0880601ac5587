/*
 * Prepares the gSOAP runtime for calls to the storage service. It has its own namespace table but
 * takes the call limits and handle settings from the functions shared with the search context. A
 * context is built first and then given a handle's settings through setExcuteTimeOut.
 */
#include "storesvc/StoreServiceContext.h"

#include <sys/socket.h>

#include "storesvc/IOperBase.h"
#include "storesvc/SearchLog.h"
#include "storesvc/SearchSoapContext.h"

#ifndef HALVORING_STORESERVICE_NS_HOST
#error HALVORING_STORESERVICE_NS_HOST names the host part of the storage service namespace
#endif

namespace storesvc {

namespace {

#define HALV_STORE_URI(tail) "http://" HALVORING_STORESERVICE_NS_HOST "/storeservice" tail

// Same layout as the search tables: envelope entries first, null row last.
const struct Namespace kStoreNamespaces[] = {
    HALV_NS_ENVELOPE,
    {"drumtalstoreservice11", HALV_STORE_URI("/storeserviceSoap"), nullptr, nullptr},
    {"drumtalstoreservice", HALV_STORE_URI(""), nullptr, nullptr},
    {"drumtalstoreservice12", HALV_STORE_URI("/storeserviceSoap12"), nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

}  // namespace

const struct Namespace* storeserviceNamespaces() { return kStoreNamespaces; }

// Sets no connect, send or receive time-out of its own; those come from setExcuteTimeOut, so call
// it before a request.
StoreServiceContext::StoreServiceContext() : proxy(SOAP_C_UTFSTRING, SOAP_C_UTFSTRING) {
  soap_set_namespaces(proxy.soap, kStoreNamespaces);
  applyCallBounds(proxy.soap);
  // Without this flag, writing to a connection the peer has closed could end the calling program
  // with SIGPIPE.
  proxy.soap->socket_flags = MSG_NOSIGNAL;
}

StoreServiceContext::~StoreServiceContext() { proxy.destroy(); }

void StoreServiceContext::setExcuteTimeOut(const IOperBase& settings) {
  applyHandleSettings(proxy.soap, settings);
  https = settings.https;
  HALV_LOG(MIRREL_DETAIL, "storeservice_realize::setExcuteTimeOut",
           "linkType=%d, connectTimeOut=%d, sendTimeOut=%d, recvTimeOut=%d", settings.linkType,
           settings.connectTimeOut, settings.sendTimeOut, settings.recvTimeOut);
}

}  // namespace storesvc
