/*
 * Supplies the gSOAP namespace tables that tie the prefixes of the recording services to their
 * URIs, and the reading of a fault string after a failed call. Macros build three rows per
 * service, and each table puts the envelope rows first, then the service rows, then a row of
 * nulls. The accessors at the end return pointers to these static tables, so a context can hold
 * one for as long as it lives and nobody frees it.
 */
#include "storesvc/RecordServiceContext.h"

#ifndef HALVORING_NVR_NS_HOST
#error HALVORING_NVR_NS_HOST names the host part of the NVR service namespace
#endif
#ifndef HALVORING_MANUAL_NS_HOST
#error HALVORING_MANUAL_NS_HOST names the host part of the other manual-recording namespaces
#endif

namespace storesvc {

namespace {

// prefix11 (the "Soap" binding), prefix (the service), prefix12 ("Soap12").
#define HALV_SERVICE_NS(prefix, base, name)                              \
  {prefix "11", base "/" name "Soap", nullptr, nullptr}, {prefix, base, nullptr, nullptr}, \
      {prefix "12", base "/" name "Soap12", nullptr, nullptr}

// The host macros must be string literals, since the URI is joined from adjacent literals at
// compile time. For nvr the rows are nvr11 with a URI ending in /nvr/nvrSoap, nvr ending in /nvr,
// and nvr12 ending in /nvr/nvrSoap12.
#define HALV_NVR_NS HALV_SERVICE_NS("nvr", "http://" HALVORING_NVR_NS_HOST "/nvr", "nvr")
#define HALV_DEVICE_NS HALV_SERVICE_NS("device", "http://" HALVORING_MANUAL_NS_HOST "/device", "device")
#define HALV_ENVR_NS HALV_SERVICE_NS("envr", "http://" HALVORING_MANUAL_NS_HOST "/envr", "envr")
// Prefix and path differ here: drumtaloskelm is the prefix, oskelm the path. gSOAP matches the
// prefix against the tags in the generated code, so it cannot be shortened to suit the path.
#define HALV_OSKELM_NS HALV_SERVICE_NS("drumtaloskelm", "http://" HALVORING_MANUAL_NS_HOST "/oskelm", "oskelm")
// The storage service's URI already ends in "/".
#define HALV_STORAGE_NS                                                                      \
  {"storage11", "http://" HALVORING_MANUAL_NS_HOST "/storageSoap", nullptr, nullptr},        \
      {"storage", "http://" HALVORING_MANUAL_NS_HOST "/", nullptr, nullptr},                 \
      {"storage12", "http://" HALVORING_MANUAL_NS_HOST "/storageSoap12", nullptr, nullptr}
// Written out in full because HALV_SERVICE_NS puts "/" between base and name. With a base that
// already ends in "/" it would produce a double slash, and the URI would no longer match. The
// service also has its own host label in front of the shared host.
#define HALV_BACKUP_NS                                                                                  \
  {"backup11", "http://backup." HALVORING_MANUAL_NS_HOST "/backupSoap", nullptr, nullptr},              \
      {"backup", "http://backup." HALVORING_MANUAL_NS_HOST "/", nullptr, nullptr},                       \
      {"backup12", "http://backup." HALVORING_MANUAL_NS_HOST "/backupSoap12", nullptr, nullptr}
#define HALV_DELRECORD_NS                                                                               \
  {"delrecord11", "http://delrecord." HALVORING_MANUAL_NS_HOST "/delrecordSoap", nullptr, nullptr},     \
      {"delrecord", "http://delrecord." HALVORING_MANUAL_NS_HOST "/", nullptr, nullptr},                 \
      {"delrecord12", "http://delrecord." HALVORING_MANUAL_NS_HOST "/delrecordSoap12", nullptr, nullptr}
// gSOAP walks a table until it meets a null prefix, so every table has to end with this row.
#define HALV_NS_END \
  { nullptr, nullptr, nullptr, nullptr }

// The envelope rows stay in front because gSOAP expects the SOAP namespaces at the head of a
// table.
const struct Namespace kNvr[] = {HALV_NS_ENVELOPE, HALV_NVR_NS, HALV_NS_END};
const struct Namespace kDevice[] = {HALV_NS_ENVELOPE, HALV_DEVICE_NS, HALV_NS_END};
const struct Namespace kEnvr[] = {HALV_NS_ENVELOPE, HALV_ENVR_NS, HALV_NS_END};
const struct Namespace kOskelm[] = {HALV_NS_ENVELOPE, HALV_OSKELM_NS, HALV_NS_END};
const struct Namespace kStorage[] = {HALV_NS_ENVELOPE, HALV_STORAGE_NS, HALV_NS_END};
const struct Namespace kBackup[] = {HALV_NS_ENVELOPE, HALV_BACKUP_NS, HALV_NS_END};
const struct Namespace kDelrecord[] = {HALV_NS_ENVELOPE, HALV_DELRECORD_NS, HALV_NS_END};
// Joins six services, 18 service rows between the envelope rows and the end row. The NVR rows are
// not among them, so an NVR call needs kNvr.
const struct Namespace kAll[] = {HALV_NS_ENVELOPE, HALV_DEVICE_NS,    HALV_ENVR_NS,      HALV_OSKELM_NS,
                                 HALV_STORAGE_NS,  HALV_BACKUP_NS,    HALV_DELRECORD_NS, HALV_NS_END};

}  // namespace

// A call that failed without a SOAP fault, such as a refused connection, gives an empty text. The
// const_cast is needed because soap_fault_string takes a non-const context. A fault without a
// reason also gives an empty text, since a std::string cannot be built from NULL.
std::string faultStringOf(const struct soap* soap) {
  const int error = soap->error;
  if (error != SOAP_CLI_FAULT && error != SOAP_SVR_FAULT && error != SOAP_FAULT) return {};
  const char* reason = soap_fault_string(const_cast<struct soap*>(soap));
  return reason != nullptr ? reason : "";
}

const struct Namespace* nvrRecordNamespaces() { return kNvr; }
const struct Namespace* deviceRecordNamespaces() { return kDevice; }
const struct Namespace* envrRecordNamespaces() { return kEnvr; }
const struct Namespace* oskelmRecordNamespaces() { return kOskelm; }
const struct Namespace* storageRecordNamespaces() { return kStorage; }
const struct Namespace* backupRecordNamespaces() { return kBackup; }
const struct Namespace* delrecordNamespaces() { return kDelrecord; }
const struct Namespace* manualServicesNamespaces() { return kAll; }

}  // namespace storesvc
