// The workstation's own address and adapter texts that the single sign-on
// and the operation log send to the platform. They come from the machine's
// network interfaces: IPv4 addresses from getifaddrs, adapter hardware
// addresses from /sys/class/net.
#pragma once

#include <string>
#include <vector>

// Writes into out (at least 16 bytes) the local IPv4 address whose first
// dotted part equals the peer's, or the last one listed when none does.
// 1 on success; 0 with out untouched when the machine lists no address.
int GetParityInform_IP(char* out, const char* peerAddress);
// The rule of GetParityInform_IP over a given list ("" for an empty list).
std::string ChooseParityAddress(const std::vector<std::string>& addresses, const std::string& peerAddress);
// The IPv4 addresses of the interfaces that are up, in the system's order.
std::vector<std::string> ListLocalAddresses();

// The hardware addresses of the Ethernet adapters that are up, in interface
// order, as "%02X-%02X-%02X-%02X-%02X-%02X" joined by ";", written into out
// (256 bytes) and cut to fit. Returns 0.
int GetLocalMacList(char out[256]);
// "aa:bb:cc:dd:ee:ff" (the kernel's form) as "AA-BB-CC-DD-EE-FF"; "" for
// anything else or for the all-zero address.
std::string FormatMacAddress(const std::string& kernelText);
