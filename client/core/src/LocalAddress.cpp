/*
 * Reports the machine's own network identity: its IPv4 addresses, the one that best suits a given
 * peer, and the MAC addresses of its Ethernet adapters. Addresses come from getifaddrs, MACs from
 * the text files under /sys/class/net.
 */
#include "core/LocalAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "codepage/codepage.h"
#include "mirrel/mirrel.h"

namespace {

std::string FirstPart(const std::string& address) { return address.substr(0, address.find('.')); }

std::string ReadLine(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// ARPHRD_ETHER in /sys/class/net/<name>/type; IFF_UP in its flags.
constexpr int kEtherType = 1;

// A missing or non-numeric file makes stoi or stoul throw, which counts as not up. The flags are
// hex text: "0x1003" has the IFF_UP bit set.
bool IsUpEthernet(const std::filesystem::path& dir) {
  try {
    if (std::stoi(ReadLine(dir / "type")) != kEtherType) return false;
    return (std::stoul(ReadLine(dir / "flags"), nullptr, 16) & IFF_UP) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::vector<std::string> ListLocalAddresses() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    // An interface may be listed without an address, so the pointer is tested before the family is
    // read.
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET || (it->ifa_flags & IFF_UP) == 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) out.emplace_back(text);
  }
  freeifaddrs(list);
  return out;
}

std::string ChooseParityAddress(const std::vector<std::string>& addresses, const std::string& peerAddress) {
  const std::string peerPart = FirstPart(peerAddress);
  for (const std::string& address : addresses) {
    if (FirstPart(address) == peerPart) return address;
  }
  return addresses.empty() ? std::string() : addresses.back();
}

// Returns 1 with the address in `out`, which must hold INET_ADDRSTRLEN bytes, or 0 with `out`
// untouched. A null peer matches no address and so gets the last one.
int GetParityInform_IP(char* out, const char* peerAddress) {
  const std::vector<std::string> addresses = ListLocalAddresses();
  if (out == nullptr || addresses.empty()) return 0;
  for (const std::string& address : addresses) {
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,Get ip: %s", __LINE__, "GetParityInform_IP", address.c_str());
  }
  const std::string chosen = ChooseParityAddress(addresses, peerAddress != nullptr ? peerAddress : "");
  codepage::CopyField(out, INET_ADDRSTRLEN, chosen.c_str());
  return 1;
}

std::string FormatMacAddress(const std::string& kernelText) {
  unsigned b[6] = {};
  char tail = 0;
  // The extra %c catches text after the sixth pair: it makes the count 7, and the address is
  // refused.
  if (std::sscanf(kernelText.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
                  &tail) != 6) {
    return {};
  }
  if (std::all_of(std::begin(b), std::end(b), [](unsigned v) { return v == 0; })) return {};
  char text[18];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
  return text;
}

int GetLocalMacList(char out[256]) {
  namespace fs = std::filesystem;
  std::vector<std::pair<int, std::string>> adapters;  // interface index, MAC text
  std::error_code error;
  // With the error code, a directory that cannot be opened yields an empty list instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator("/sys/class/net", error)) {
    if (!IsUpEthernet(entry.path())) continue;
    const std::string mac = FormatMacAddress(ReadLine(entry.path() / "address"));
    if (mac.empty()) continue;
    // An adapter whose index cannot be read keeps 0 and sorts to the front.
    int index = 0;
    try {
      index = std::stoi(ReadLine(entry.path() / "ifindex"));
    } catch (const std::exception&) {
    }
    adapters.emplace_back(index, mac);
  }
  // Sorted by number, then by MAC text, so the joined list does not depend on the directory's
  // order.
  std::sort(adapters.begin(), adapters.end());
  std::string joined;
  for (const auto& [index, mac] : adapters) joined += (joined.empty() ? "" : ";") + mac;
  codepage::CopyField(out, 256, joined.c_str());
  return 0;
}
