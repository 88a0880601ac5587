// The answers of the search service as gSOAP reads them from the wire: the
// first byte picks one of the 27 operations (and, past them, the recorder
// search), the rest is the HTTP answer that its receiving half parses.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "halvnvrsearchnvrsearchSoap12Proxy.h"
#include "storesvc/SearchSoapContext.h"

using namespace halvsearch;
using SearchProxy = searchSoap12Proxy;

namespace {

using Receive = int (*)(SearchProxy&);

// Drives the receiving half of the generated gSOAP proxies with bytes from memory instead of a
// server. Each table entry declares the response type of its operation and calls the matching
// recv_ method, so nothing is sent first. LLVMFuzzerTestOneInput wraps the input behind its first
// byte in a stream, sets it as the source of a new proxy and lets that byte choose the entry, or
// receiveRecorder for the one value past the table. The order of entries decides what a stored
// input exercises: moving or inserting one changes the operation that existing inputs reach.
const Receive kReceivers[] = {
    [](SearchProxy& p) { search__QueryDeviceRecordXmlResponse r; return p.recv_QueryDeviceRecordXml(r); },
    [](SearchProxy& p) { search__FindDeviceRecordResponse r; return p.recv_FindDeviceRecord(r); },
    [](SearchProxy& p) { search__DirectQueryDeviceRecordXmlResponse r; return p.recv_DirectQueryDeviceRecordXml(r); },
    [](SearchProxy& p) { search__DeviceSmartSearchXmlResponse r; return p.recv_DeviceSmartSearchXml(r); },
    [](SearchProxy& p) { search__DevicePosSearchXmlResponse r; return p.recv_DevicePosSearchXml(r); },
    [](SearchProxy& p) { search__QueryEnvrSmartSearchXmlResponse r; return p.recv_QueryEnvrSmartSearchXml(r); },
    [](SearchProxy& p) { search__OskelmSmartSearchXmlResponse r; return p.recv_OskelmSmartSearchXml(r); },
    [](SearchProxy& p) { search__QueryNvrRecordXmlResponse r; return p.recv_QueryNvrRecordXml(r); },
    [](SearchProxy& p) { search__FindNvrRecordResponse r; return p.recv_FindNvrRecord(r); },
    [](SearchProxy& p) { search__QueryEnvrRecordXmlResponse r; return p.recv_QueryEnvrRecordXml(r); },
    [](SearchProxy& p) { search__FindEnvrRecordResponse r; return p.recv_FindEnvrRecord(r); },
    [](SearchProxy& p) { search__QueryPalvryRecordXmlResponse r; return p.recv_QueryPalvryRecordXml(r); },
    [](SearchProxy& p) { search__QueryDeviceRecordXmlExResponse r; return p.recv_QueryDeviceRecordXmlEx(r); },
    [](SearchProxy& p) { search__DirectQueryDeviceRecordXmlExResponse r; return p.recv_DirectQueryDeviceRecordXmlEx(r); },
    [](SearchProxy& p) { search__QueryNvrRecordXmlExResponse r; return p.recv_QueryNvrRecordXmlEx(r); },
    [](SearchProxy& p) { search__QueryEnvrRecordXmlExResponse r; return p.recv_QueryEnvrRecordXmlEx(r); },
    [](SearchProxy& p) { search__QueryPalvryRecordXmlExResponse r; return p.recv_QueryPalvryRecordXmlEx(r); },
    [](SearchProxy& p) { search__QueryOskelmRecordXmlResponse r; return p.recv_QueryOskelmRecordXml(r); },
    [](SearchProxy& p) { search__DirectQueryRecordXmlExResponse r; return p.recv_DirectQueryRecordXmlEx(r); },
    [](SearchProxy& p) { search__DeviceMonthlyDistributionResponse r; return p.recv_DeviceMonthlyDistribution(r); },
    [](SearchProxy& p) { search__EnvrMonthlyDistributionResponse r; return p.recv_EnvrMonthlyDistribution(r); },
    [](SearchProxy& p) { search__NvrMonthlyDistributionResponse r; return p.recv_NvrMonthlyDistribution(r); },
    [](SearchProxy& p) { search__OskelmMonthlyDistributionResponse r; return p.recv_OskelmMonthlyDistribution(r); },
    [](SearchProxy& p) { search__DirectQueryDeviceAbilityInfoResponse r; return p.recv_DirectQueryDeviceAbilityInfo(r); },
    [](SearchProxy& p) { search__GetOskelmSmartIPCAbilityResponse r; return p.recv_GetOskelmSmartIPCAbility(r); },
    [](SearchProxy& p) { search__QueryNvrOrEnvrChannelIdByGuidResponse r; return p.recv_QueryNvrOrEnvrChannelIdByGuid(r); },
    [](SearchProxy& p) { search__QueryCardNumRecordXmlExResponse r; return p.recv_QueryCardNumRecordXmlEx(r); },
};

// Derived from the table, so a new entry is picked up by the modulus and the recorder check below
// without further edits.
constexpr size_t kOperations = sizeof(kReceivers) / sizeof(kReceivers[0]);

// Does for the recorder search what a table entry does for the others, but on a proxy of another
// generated type, which therefore cannot share the Receive signature. The namespace table is set
// before receiving because gSOAP matches the prefixes of the answer against it. r is declared
// after the proxy and so goes away before the runtime that filled it.
int receiveRecorder(std::istream& in) {
  halvnvrsearch::nvrsearchSoap12Proxy proxy(SOAP_C_UTFSTRING, SOAP_C_UTFSTRING);
  soap_set_namespaces(proxy.soap, storesvc::nvrsearchNamespaces());
  proxy.soap->is = &in;
  halvnvrsearch::nvrsearch__QueryNvrRecordXmlResponse r;
  return proxy.recv_QueryNvrRecordXml(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is nothing to choose by, and size - 1 would wrap around to the
  // largest size_t.
  if (size == 0) return 0;
  // Declared ahead of the context so that it outlives the proxy, which keeps only a pointer to it.
  // A one-byte input gives an empty stream, that is, an answer that ends at once.
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  // With 27 entries the modulus is 28: byte 0 picks the first entry, 27 the recorder search, 28
  // the first entry again, and 255 gives 3, DeviceSmartSearchXml.
  const size_t pick = data[0] % (kOperations + 1);
  // This value is one past the last entry, so it must be handled before the table is indexed.
  if (pick == kOperations) {
    receiveRecorder(in);
    return 0;
  }
  // A new context for every input keeps parser state and allocations of one answer from reaching
  // the next.
  storesvc::SearchSoapContext context;
  context.proxy.soap->is = &in;
  kReceivers[pick](context.proxy);
  // The receiver's code is dropped, since a malformed answer is an expected outcome; libFuzzer
  // expects 0 from a normal run.
  return 0;
}
