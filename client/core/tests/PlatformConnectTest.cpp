// The platform connection against the testbed's application-system service
// behind one platform address.
#include <atomic>

#include "LaunchTestSupport.h"
#include "PlatformTestBed.h"
#include "core/JEXLOMgr.h"
#include "core/PlayWorkerWait.h"

using platformtest::PlatformTestBed;
using platformtest::Server;

namespace {

std::atomic<int> g_stateCalls{0};
std::atomic<int> g_startingFor{0};

// The play worker as the worker manager would report it: starting for the
// first g_startingFor questions, then running.
int WorkerState() { return g_stateCalls++ < g_startingFor ? 1 : 2; }
int NoWorker() {
  ++g_stateCalls;
  return -1;
}

class PlatformConnectTest : public PlatformTestBed {};

}  // namespace

TEST_F(PlatformConnectTest, ConnectReadsDomainCodeAndEveryServer) {
  kelvarn_.SetServersWithExtField(std::vector<soaptestbed::AppServer>{
      Server("B02", "vms", "10.0.0.2", "80"), Server("A01", "ketmo", "10.0.0.1", "81"),
      Server("C03", "vms", "10.0.0.3", "82"), Server("A01", "ravun", "10.0.0.9", "89")});
  CJEXLOMgr* jexlo = CJEXLOMgr::GetInstance();
  EXPECT_EQ(jexlo->GetAppCount(), 0);
  ASSERT_EQ(Connect(), 1);
  EXPECT_EQ(jexlo->GetDomainCode(), "D01");
  // The domain code query names the platform; the server list asks for that domain.
  const auto requests = kelvarn_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].find("<arg0>127.0.0.1</arg0>"), std::string::npos);
  EXPECT_NE(requests[1].find("<arg0>D01</arg0>"), std::string::npos);
  EXPECT_EQ(front_.Paths(), std::vector<std::string>(2, "/brovisk-web/services/remoteAppSystemService"));

  EXPECT_EQ(jexlo->GetAppCount(), 3);  // the later "A01" replaced the earlier
  app_server_s s{};
  ASSERT_EQ(jexlo->GetAppServerByCode("A01", &s), 1);
  EXPECT_STREQ(s.appTypeCode, "ravun");
  EXPECT_STREQ(s.ip, "10.0.0.9");
  // The first of a type in code order, not in the order listed.
  ASSERT_EQ(jexlo->GetAppServerByType("vms", &s), 1);
  EXPECT_STREQ(s.appCode, "B02");
  EXPECT_EQ(jexlo->GetAppServerByType("VMS", &s), 0);  // types compare exactly
  EXPECT_EQ(jexlo->GetAppServerByType("ketmo", &s), 0);
  EXPECT_EQ(jexlo->GetAppServerByCode("Z99", &s), 0);
  jexlo->ClearAppServers();
  EXPECT_EQ(jexlo->GetAppServerByCode("A01", &s), 0);
  EXPECT_NE(launchtest::LogText().find("Connect JEXLO(127.0.0.1:" + std::to_string(front_.Port()) +
                                       ") Ret:1, appcount:3"),
            std::string::npos);
}

TEST_F(PlatformConnectTest, FailuresGiveZero) {
  struct Case {
    bool domainCode;
    bool servers;
    const char* log;
  } cases[] = {
      {false, true, "GetAppDomainCode Fail"},
      {true, false, "GetAllAppInfo Fail"},
  };
  for (const Case& c : cases) {
    CJEXLOMgr::ReleaseInstance();
    kelvarn_.SetFault(c.domainCode ? "" : "down");
    if (c.domainCode) {
      kelvarn_.SetServersWithExtField(std::nullopt);
      kelvarn_.SetServers(std::nullopt);
    }
    EXPECT_EQ(Connect(), 0) << c.log;
    EXPECT_EQ(CJEXLOMgr::GetInstance()->GetAppCount(), 0);
    EXPECT_NE(launchtest::LogText().find(c.log), std::string::npos);
  }
}

TEST_F(PlatformConnectTest, ConnectWaitsWhileThePlayWorkerStarts) {
  g_stateCalls = 0;
  g_startingFor = 2;
  SetPlayWorkerStateSource(&WorkerState);
  ASSERT_EQ(Connect(), 1);
  EXPECT_EQ(g_stateCalls, 3);  // starting, starting, running

  // The wait gives up after limit + 1 steps however long the worker starts.
  g_stateCalls = 0;
  g_startingFor = 1000;
  EXPECT_EQ(WaitPlayWorkerStarted(1000), 3);
  EXPECT_EQ(g_stateCalls, 3);
  g_stateCalls = 0;
  SetPlayWorkerStateSource(&NoWorker);
  EXPECT_EQ(WaitPlayWorkerStarted(10000), 0);
  EXPECT_EQ(g_stateCalls, 1);
}

TEST_F(PlatformConnectTest, SetJexloInfoReportsAChangedPlatform) {
  struct Case {
    const char* address;
    int port;
    int https;
    int changed;  // as reported, starting from 7
  } cases[] = {
      {"10.0.0.1", 80, 0, 1},  // nothing stored yet
      {"10.0.0.1", 80, 1, 0},  // the HTTPS flag alone is no change
      {"10.0.0.1", 81, 0, 1},
      {"10.0.0.2", 81, 0, 1},
      {"", 81, 0, 7},          // an empty address is stored but not reported
      {"", 81, 0, 7},
      {"10.0.0.2", 81, 0, 1},
  };
  for (const Case& c : cases) {
    int changed = 7;
    EXPECT_EQ(CJEXLOMgr::GetInstance()->SetJexloInfo(c.address, c.port, c.https, &changed), 1);
    EXPECT_EQ(changed, c.changed) << c.address << ":" << c.port;
  }
}

TEST_F(PlatformConnectTest, StreamServiceOfACamera) {
  ASSERT_EQ(Connect(), 1);
  struct Case {
    std::optional<soaptestbed::AppServer> stream;
    const char* indexCode;
    int result;
  } cases[] = {
      {Server("GW01", "wembar", "10.1.1.1", "8080"), "cam-1", 1},
      // A "vms" service: the caller takes the camera's own app server instead.
      {Server("VMS02", "vms", "10.1.1.2", "8081"), "cam-1", 0},
      {std::nullopt, "cam-1", 0},
      {Server("GW01", "wembar", "10.1.1.1", "8080"), "", 0},
  };
  for (const Case& c : cases) {
    kelvarn_.SetStreamServer(c.stream);
    const size_t before = kelvarn_.RequestCount();
    app_server_s out{};
    EXPECT_EQ(CJEXLOMgr::GetInstance()->Fun_FindStreamAppService(c.indexCode, &out), c.result) << c.indexCode;
    if (*c.indexCode == '\0') {
      EXPECT_EQ(kelvarn_.RequestCount(), before);
      continue;
    }
    EXPECT_STREQ(out.domainCode, "D01");
    EXPECT_NE(kelvarn_.LastBody().find("<arg1>D01</arg1>"), std::string::npos);
    if (c.stream) {
      EXPECT_STREQ(out.serverPort, c.stream->fields.at("httpPort").c_str());
    }
  }
}
