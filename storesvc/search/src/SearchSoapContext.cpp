/*
 * Prepares the gSOAP runtime for calls to the search services: namespace tables, TLS, time-outs
 * and size limits. A SearchSoapContext starts with its own defaults, then takes the settings of a
 * handle through applySettings, and frees the runtime's data when it goes. The TLS set-up, the
 * call limits and the handle settings are free functions on a plain soap pointer, so other
 * contexts can share them. Limits and certificate locations come from environment variables, read
 * again at each use.
 */
#include "storesvc/SearchSoapContext.h"

#include <sys/socket.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "storesvc/IOperBase.h"

#ifndef HALVORING_SEARCH_NS_HOST
#error HALVORING_SEARCH_NS_HOST names the host part of the search service namespace
#endif
#ifndef HALVORING_NVRSEARCH_NS_HOST
#error HALVORING_NVRSEARCH_NS_HOST names the host part of the recorder search namespace
#endif

namespace storesvc {

namespace {

#define HALV_NS_URI(host, tail) "http://" host "/search" tail
// gSOAP finds the end of a table by its null row, which must stay last, and expects the envelope
// entries first. The prefixes have to match the ones in the generated code.
const struct Namespace kSearchNamespaces[] = {
    HALV_NS_ENVELOPE,
    {"search11", HALV_NS_URI(HALVORING_SEARCH_NS_HOST, "/searchSoap"), nullptr, nullptr},
    {"search", HALV_NS_URI(HALVORING_SEARCH_NS_HOST, ""), nullptr, nullptr},
    {"search12", HALV_NS_URI(HALVORING_SEARCH_NS_HOST, "/searchSoap12"), nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

const struct Namespace kNvrsearchNamespaces[] = {
    HALV_NS_ENVELOPE,
    {"nvrsearch11", HALV_NS_URI(HALVORING_NVRSEARCH_NS_HOST, "/nvrsearchSoap"), nullptr, nullptr},
    {"nvrsearch", HALV_NS_URI(HALVORING_NVRSEARCH_NS_HOST, ""), nullptr, nullptr},
    {"nvrsearch12", HALV_NS_URI(HALVORING_NVRSEARCH_NS_HOST, "/nvrsearchSoap12"), nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

// An empty variable counts as unset, so callers see either a usable text or NULL.
const char* settingOrNull(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// A setting that is a whole number from 1 to `max`, or `fallback`.
unsigned long long positiveSetting(const char* name, unsigned long long fallback, unsigned long long max) {
  const char* text = settingOrNull(name);
  // The digit test is needed because strtoull skips leading blanks and accepts a sign: "-1" would
  // wrap round to the largest value.
  if (text == nullptr || *text < '0' || *text > '9') return fallback;
  // strtoull sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good value.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // "30" gives 30; "30s" stops at the s and gives the fallback, as do 0 and anything above max.
  if (errno != 0 || *end != '\0' || value == 0 || value > max) return fallback;
  return value;
}

}  // namespace

const struct Namespace* searchNamespaces() { return kSearchNamespaces; }
const struct Namespace* nvrsearchNamespaces() { return kNvrsearchNamespaces; }

// Gives no client key or password, only where to find the authorities that may sign the server's
// certificate. An unset variable becomes NULL. The result is false when gSOAP cannot build the
// context.
bool setUpTlsClient(struct soap* soap) {
  // The library set-up runs once per process; threads that arrive during the first run wait for it
  // to end.
  static std::once_flag once;
  std::call_once(once, [] { soap_ssl_init(); });
  // SOAP_SSL_DEFAULT requires the server's certificate and checks its host name.
  return soap_ssl_client_context(soap, SOAP_SSL_DEFAULT, nullptr, nullptr, settingOrNull("KAVREL_SOAP_CAFILE"),
                                 settingOrNull("KAVREL_SOAP_CAPATH"), nullptr) == SOAP_OK;
}

void applyCallBounds(struct soap* soap) {
  // The limit of INT_MAX keeps the cast in range, since the field is an int.
  soap->transfer_timeout = static_cast<int>(positiveSetting(
      kTransferTimeoutSetting, kDefaultTransferTimeoutSeconds, static_cast<unsigned long long>(INT_MAX)));
  soap->recv_maxlength = positiveSetting(kMaxAnswerSetting, kDefaultMaxAnswerBytes, ULLONG_MAX);
}

// The time-outs are in seconds and hold until applySettings replaces all three. The transfer and
// size limits set after them are not touched by a handle's settings.
SearchSoapContext::SearchSoapContext() : proxy(SOAP_C_UTFSTRING, SOAP_C_UTFSTRING) {
  soap_set_namespaces(proxy.soap, kSearchNamespaces);
  proxy.soap->recv_timeout = 30;
  proxy.soap->send_timeout = 6;
  proxy.soap->connect_timeout = 6;
  applyCallBounds(proxy.soap);
  // A peer that closes early must not raise SIGPIPE in the calling program.
  proxy.soap->socket_flags = MSG_NOSIGNAL;
}

// Objects that live in the runtime's memory go with the context, so answers must be copied out
// before it ends.
SearchSoapContext::~SearchSoapContext() { proxy.destroy(); }

void applyHandleSettings(struct soap* soap, const IOperBase& settings) {
  // Only a linkType of 1 asks for a kept connection. Input and output get the same flags, and the
  // UTF-8 flag goes with them in both cases.
  const soap_mode mode = SOAP_C_UTFSTRING | (settings.linkType == 1 ? SOAP_IO_KEEPALIVE : 0);
  soap_set_imode(soap, mode);
  soap_set_omode(soap, mode);
  soap->connect_timeout = settings.connectTimeOut;
  soap->send_timeout = settings.sendTimeOut;
  soap->recv_timeout = settings.recvTimeOut;
}

// The https choice is only stored here; no TLS is set up by this call. It must be made before the
// endpoint is prepared, as runCall does.
void SearchSoapContext::applySettings(const IOperBase& settings) {
  applyHandleSettings(proxy.soap, settings);
  https = settings.https;
}

}  // namespace storesvc
