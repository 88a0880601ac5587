// The live-view parameter document and the relay URL built from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RelayUrl.h"
#include "CXmlMgr.h"

namespace {

// The elements stand in the order in which the parser looks for them. The two Vtdu entries are
// split by yorlin and Other, which shows that collecting the servers goes on past other elements.
const char kFull[] =
    "<Root><Camera><IndexCode>100</IndexCode><ChanNo>1</ChanNo></Camera>"
    "<Dev regtype=\"0\" devtype=\"10060\"><IndexCode>dev-7</IndexCode><Addr/><Auth User=\"u1\" Pwd=\"p1\"/></Dev>"
    "<Pargoss IP=\"192.0.2.9\" Port=\"7660\"/><Voice><Encode>3</Encode></Voice>"
    "<Cascade><Id>-1</Id><Addr IP=\"192.0.2.8\" Port=\"7100\"/></Cascade>"
    "<Media Protocol=\"0\"><Vtdu IP=\"192.0.2.1\" Port=\"554\"/><yorlin IP=\"192.0.2.3\" Port=\"7302\"/>"
    "<Other/><Vtdu IP=\"192.0.2.2\" Port=\"554\"/></Media></Root>";

TEST(PlayRealParamTest, ReadsEveryFieldOfAFullDocument) {
  VmsPlayRealParam p;
  ASSERT_EQ(CXmlMgr::ParsePlayRealParam(p, kFull), 1);
  EXPECT_STREQ(p.cameraIndexCode, "100");
  EXPECT_EQ(p.deviceType, 10060);
  EXPECT_STREQ(p.deviceIndexCode, "dev-7");
  EXPECT_STREQ(p.deviceUser, "u1");
  EXPECT_STREQ(p.devicePassword, "p1");
  EXPECT_STREQ(p.gatewayAddress, "192.0.2.9");
  EXPECT_EQ(p.gatewayPort, 7660);
  EXPECT_EQ(p.voiceEncoding, 3);
  EXPECT_EQ(p.cascadeId, -1);
  EXPECT_STREQ(p.cascadeAddress, "192.0.2.8");
  // Protocol 0 in the document becomes transport 1, and the relay URL then ends its path with TCP.
  EXPECT_EQ(p.transport, 1);
  // Has to stop the test on a mismatch, since the next line indexes the second server.
  ASSERT_EQ(p.streamServers.size(), 2u);
  EXPECT_STREQ(p.streamServers[1].address, "192.0.2.2");
  EXPECT_TRUE(p.accessServerValid);
  EXPECT_EQ(p.accessServerPort, 7302);
}

TEST(PlayRealParamTest, EdgeCasesOfTheDocument) {
  struct Case {
    const char* name;
    const char* xml;
    int result;
    // Protocol 1 gives transport 0; a Media without Protocol gives 1, and no Media at all leaves
    // 0. A voice encoding of null reads as 0, and a cascade without an Id keeps -1.
    int transport, voice, cascade, gatewayPort;
    // True only when yorlin has both an address and a port other than 0; one of them alone is not
    // enough.
    bool accessValid;
  } cases[] = {
      {"no camera", "<R><Dev devtype=\"1\"/></R>", 0, 0, 0, -1, 0, false},
      {"not xml", "<R><Camera>", 0, 0, 0, -1, 0, false},
      {"udp and null voice", "<R><Camera/><Voice><Encode>null</Encode></Voice><Media Protocol=\"1\"/></R>", 1, 0, 0, -1, 0,
       false},
      {"cascade id 0", "<R><Camera/><Cascade><Id>0</Id></Cascade></R>", 1, 0, 0, 0, 0, false},
      {"cascade without id", "<R><Camera/><Cascade/></R>", 1, 0, 0, -1, 0, false},
      {"yorlin without address", "<R><Camera/><Media><yorlin IP=\"\" Port=\"7302\"/></Media></R>", 1, 1, 0, -1, 0, false},
      {"yorlin port 0", "<R><Camera/><Media><yorlin IP=\"192.0.2.3\" Port=\"0\"/></Media></R>", 1, 1, 0, -1, 0, false},
      // Elements are looked up in order: a Pargoss before Dev is not seen.
      {"order", "<R><Camera/><Pargoss IP=\"192.0.2.9\" Port=\"7660\"/><Dev devtype=\"5\"/></R>", 1, 0, 0, -1, 0, false},
      {"gateway in order", "<R><Camera/><Dev devtype=\"5\"/><Pargoss IP=\"192.0.2.9\" Port=\"7660\"/></R>", 1, 0, 0, -1,
       7660, false},
  };
  for (const auto& c : cases) {
    VmsPlayRealParam p;
    EXPECT_EQ(CXmlMgr::ParsePlayRealParam(p, c.xml), c.result) << c.name;
    if (c.result == 0) continue;
    EXPECT_EQ(p.transport, c.transport) << c.name;
    EXPECT_EQ(p.voiceEncoding, c.voice) << c.name;
    EXPECT_EQ(p.cascadeId, c.cascade) << c.name;
    EXPECT_EQ(p.gatewayPort, c.gatewayPort) << c.name;
    EXPECT_EQ(p.accessServerValid, c.accessValid) << c.name;
  }
}

// The stream servers appear in reverse document order, so the last Vtdu is the first host of the
// URL. The final hop is the yorlin server if the document has one, otherwise the Pargoss address
// and port, as in the rows with 7660.
TEST(PlayRealParamTest, RelayUrls) {
  // A printf template: device type, Protocol and an optional yorlin element are filled in for each
  // row.
  const char kServers[] =
      "<R><Camera><IndexCode>100</IndexCode></Camera><Dev devtype=\"%d\"/><Pargoss IP=\"192.0.2.9\" Port=\"7660\"/>"
      "<Media Protocol=\"%d\"><Vtdu IP=\"192.0.2.1\" Port=\"554\"/><Vtdu IP=\"192.0.2.2\" Port=\"554\"/>%s</Media></R>";
  struct Case {
    // Changes the end of the URL: 98123 adds streamform=gb28181, while 97999 and 10060 do not.
    int deviceType;
    int protocol;
    const char* yorlin;
    // 0 yields MAIN in the URL and 1 yields SUB.
    int stream;
    const char* url;
  } cases[] = {
      {10060, 0, "<yorlin IP=\"192.0.2.3\" Port=\"7302\"/>", 0,
       "rtsp://192.0.2.2:554/192.0.2.1:554/yorlin://192.0.2.3:7302:100:0:MAIN:TCP?cnid=5&pnid=1&auth=50"},
      {10060, 1, "", 1, "rtsp://192.0.2.2:554/192.0.2.1:554/yorlin://192.0.2.9:7660:100:0:SUB:UDP?cnid=5&pnid=1&auth=50"},
      {98123, 0, "", 0,
       "rtsp://192.0.2.2:554/192.0.2.1:554/yorlin://192.0.2.9:7660:100:0:MAIN:TCP?cnid=5&pnid=1&auth=50"
       "&streamform=gb28181"},
      {97999, 0, "", 0, "rtsp://192.0.2.2:554/192.0.2.1:554/yorlin://192.0.2.9:7660:100:0:MAIN:TCP?cnid=5&pnid=1&auth=50"},
  };
  for (const auto& c : cases) {
    char xml[1024];
    std::snprintf(xml, sizeof xml, kServers, c.deviceType, c.protocol, c.yorlin);
    VmsPlayRealParam p;
    ASSERT_EQ(CXmlMgr::ParsePlayRealParam(p, xml), 1);
    // Channel and stream are not in this document, so they are set after the parse; the channel 5
    // shows up as cnid=5.
    std::strcpy(p.channel, "5");
    p.stream = c.stream;
    EXPECT_EQ(BuildRelayUrl(p), c.url) << c.deviceType;
  }
}

}  // namespace
