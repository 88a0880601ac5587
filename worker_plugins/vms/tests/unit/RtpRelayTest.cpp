// Detection and removal of RTP headers on the way to the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CRtpRelay.h"

namespace {

// Global because Collect is a plain function without a place for state. A test clears it right
// before the deliveries it checks.
std::vector<std::pair<int, std::string>> g_got;

void Collect(int type, const void* data, int length, int) {
  // The bytes are copied, so later checks don't depend on the relay's buffer outliving the
  // callback.
  g_got.emplace_back(type, std::string(static_cast<const char*>(data), static_cast<size_t>(length)));
}

// An RTP packet: flags byte, payload type, ssrc, then extras and payload.
std::string Rtp(unsigned char first, unsigned char payloadType, const std::string& rest, unsigned ssrc = 0x11223344) {
  // Sequence number and timestamp, bytes 2 to 7, stay zero in every packet built here, so the
  // relay must recognise RTP without seeing them advance.
  std::string p(12, '\0');
  p[0] = static_cast<char>(first);
  p[1] = static_cast<char>(payloadType);
  p[8] = static_cast<char>(ssrc >> 24);
  p[9] = static_cast<char>(ssrc >> 16);
  p[10] = static_cast<char>(ssrc >> 8);
  p[11] = static_cast<char>(ssrc);
  return p + rest;
}

TEST(RtpRelayTest, PayloadOfPacketShapes) {
  // Two CSRC entries of four bytes each, matching the count in the low bits of 0x82.
  const std::string csrc(8, 'c');
  // The extension's length counts 32-bit words after its own four bytes, so 1 announces the four
  // bytes "eeee".
  const std::string extension = std::string("\0\0\0\1", 4) + "eeee";
  // With the padding flag the last byte gives the padding's size, itself included: 7 bytes ending
  // in 3 leave "data". The refused shapes would reach past the packet or leave nothing: 0x8F
  // announces 15 CSRC entries, 72 bytes of header in a packet of 14.
  struct Case {
    const char* name;
    std::string packet;
    bool stripped;
    std::string payload;
  } cases[] = {
      {"plain", Rtp(0x80, 33, "data"), true, "data"},
      {"two csrc", Rtp(0x82, 33, csrc + "data"), true, "data"},
      {"extension", Rtp(0x90, 33, extension + "data"), true, "data"},
      {"padding", Rtp(0xA0, 33, std::string("data\0\0\3", 7)), true, "data"},
      {"header only", Rtp(0x80, 33, ""), false, ""},
      // The extension flag on a packet too short to hold the extension's length.
      {"short extension", Rtp(0x90, 33, "ab"), false, ""},
      {"csrc past the end", Rtp(0x8F, 33, "ab"), false, ""},
      {"padding larger than the packet", Rtp(0xA0, 33, std::string("ab\xff", 3)), false, ""},
  };
  for (const auto& c : cases) {
    int offset = 0;
    int length = 0;
    const bool ok = CRtpRelay::PayloadOf(reinterpret_cast<const unsigned char*>(c.packet.data()),
                                         static_cast<int>(c.packet.size()), offset, length);
    EXPECT_EQ(ok, c.stripped) << c.name;
    if (ok) {
      EXPECT_EQ(c.packet.substr(static_cast<size_t>(offset), static_cast<size_t>(length)), c.payload) << c.name;
    }
  }
}

// Stripping needs two packets that both parse as RTP and agree in payload type and ssrc; one
// mismatch lets both through whole, even if the first alone looked like RTP. The letters x and y
// fail because their top two bits are 01, not RTP version 2.
TEST(RtpRelayTest, DecidesOnTwoPacketsAndKeepsTheDecisionUntilReset) {
  struct Case {
    const char* name;
    std::string first, second;
    bool strip;
  } cases[] = {
      {"rtp", Rtp(0x80, 33, "one"), Rtp(0x80, 33, "two"), true},
      {"not rtp", std::string(16, 'x'), std::string(16, 'y'), false},
      {"other payload type", Rtp(0x80, 33, "one"), Rtp(0x80, 96, "two"), false},
      {"other ssrc", Rtp(0x80, 33, "one"), Rtp(0x80, 33, "two", 7), false},
  };
  for (const auto& c : cases) {
    // The decision lives in the relay, so each case needs a fresh one.
    CRtpRelay relay;
    relay.SetTarget(Collect, 0);
    g_got.clear();
    relay.Deliver(PLUGIN_DATA_MEDIA, c.first.data(), static_cast<int>(c.first.size()));
    EXPECT_TRUE(g_got.empty()) << c.name;  // held back until the second packet
    // Headers are not held back: this one must come out ahead of the media packet already waiting.
    relay.Deliver(PLUGIN_DATA_HEADER, "sdp", 3);
    relay.Deliver(PLUGIN_DATA_MEDIA, c.second.data(), static_cast<int>(c.second.size()));
    ASSERT_EQ(g_got.size(), 3u) << c.name;
    EXPECT_EQ(g_got[0], std::make_pair(0, std::string("sdp"))) << c.name;
    // The held packet is released under the same decision as the second one, so nothing from the
    // stream's start is lost.
    EXPECT_EQ(g_got[1].second, c.strip ? "one" : c.first) << c.name;
    EXPECT_EQ(g_got[2].second, c.strip ? "two" : c.second) << c.name;
  }
  // A new callback while the stream delivers keeps the decision; a reset between streams forgets it.
  CRtpRelay relay;
  relay.SetTarget(Collect, 0);
  const std::string a = Rtp(0x80, 33, "aa");
  relay.Deliver(PLUGIN_DATA_MEDIA, a.data(), static_cast<int>(a.size()));
  relay.Deliver(PLUGIN_DATA_MEDIA, a.data(), static_cast<int>(a.size()));
  relay.SetTarget(Collect, 1);
  g_got.clear();
  relay.Deliver(PLUGIN_DATA_MEDIA, a.data(), static_cast<int>(a.size()));
  // One delivery gives one stripped packet at once, which shows that SetTarget did not start the
  // two-packet wait again.
  ASSERT_EQ(g_got.size(), 1u);
  EXPECT_EQ(g_got[0].second, "aa");
  relay.Reset();
  g_got.clear();
  relay.Deliver(PLUGIN_DATA_MEDIA, a.data(), static_cast<int>(a.size()));
  EXPECT_TRUE(g_got.empty());
}

}  // namespace
