/*
 * Checks the helpers that turn the machine's network details into text: which listed address is
 * chosen for a peer, and how adapter addresses are written.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/LocalAddress.h"

TEST(LocalAddress, ParityRule) {
  const std::vector<std::string> list{"127.0.0.1", "192.0.2.2", "10.1.2.3", "10.9.9.9"};
  struct Case {
    const char* peer;
    const char* chosen;
  } cases[] = {
      {"10.200.0.1", "10.1.2.3"},  // the first with the same first part
      {"192.168.1.1", "192.0.2.2"},
      {"172.16.0.1", "10.9.9.9"},  // none: the last listed
      {"", "10.9.9.9"},
      {"127.0.0.1", "127.0.0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseParityAddress(list, c.peer), c.chosen) << c.peer;
  // An empty list gives an empty string, since there is no last entry to fall back on.
  EXPECT_EQ(ChooseParityAddress({}, "10.0.0.1"), "");
}

TEST(LocalAddress, MachineAddressesAndAdapters) {
  char out[32] = "untouched";
  ASSERT_EQ(GetParityInform_IP(out, "127.0.0.1"), 1);
  EXPECT_STREQ(out, "127.0.0.1");
  char macs[256] = {};
  EXPECT_EQ(GetLocalMacList(macs), 0);
  // A machine with nothing to list passes too: the pattern allows zero entries, each being six
  // upper-case pairs closed by a semicolon or the end.
  EXPECT_TRUE(std::regex_match(macs, std::regex("([0-9A-F]{2}(-[0-9A-F]{2}){5}(;|$))*"))) << macs;
}

TEST(LocalAddress, KernelMacText) {
  EXPECT_EQ(FormatMacAddress("02:fc:0a:00:00:01"), "02-FC-0A-00-00-01");
  EXPECT_EQ(FormatMacAddress("00:00:00:00:00:00"), "");
  EXPECT_EQ(FormatMacAddress("02:fc:0a:00:00"), "");
  EXPECT_EQ(FormatMacAddress("02:fc:0a:00:00:01:07"), "");
}
