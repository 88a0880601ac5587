// The connection manager's port pool, decoder list and transport file.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "CWEMBARConnectMgr.h"
#include "testbed/CascadeGatewayServer.h"

namespace fs = std::filesystem;

namespace {

// Binds a UDP socket to the port on all interfaces and returns its descriptor, which the caller
// must close to free the port again. Gives -1 when the port cannot be bound, after closing the
// socket, so a search over many ports leaves no descriptors open.
int HoldUdpPort(int port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<uint16_t>(port));
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

fs::path WriteFile(const std::string& name, const std::string& text) {
  const fs::path path = fs::temp_directory_path() / ("hollimere_" + std::to_string(getpid()) + "_" + name);
  // The stream is a temporary, so the text is flushed and the file closed by the end of this
  // statement, before a reader gets the path. An existing file of that name is overwritten.
  std::ofstream(path) << text;
  return path;
}

// Every test gets a newly made manager, so ports taken or logins made in one test do not carry
// over into the next.
class ConnectMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before GetInstance. setenv copies the text, so the temporary path may end with
    // the statement.
    setenv("KAVREL_REGISTRY", WriteFile("registry", "").c_str(), 1);
    mgr_ = CWEMBARConnectMgr::GetInstance();
  }
  void TearDown() override { CWEMBARConnectMgr::DestroyInstance(); }
  CWEMBARConnectMgr* mgr_ = nullptr;
};

}  // namespace

TEST_F(ConnectMgrTest, PortsAreEvenFromThePoolAndNeverHandedOutTwice) {
  std::set<int> seen;
  for (int i = 0; i < 20; ++i) {
    const int port = mgr_->TakeFreePort();
    ASSERT_GE(port, CWEMBARConnectMgr::kFirstPort);
    ASSERT_LE(port, CWEMBARConnectMgr::kLastPort);
    EXPECT_EQ(port % 2, 0);
    EXPECT_TRUE(seen.insert(port).second) << port;
  }
  // A port given back twice, odd or foreign ports do not enter the pool.
  const int back = *seen.begin();
  // Only the first return of back may count. The second one would put the same port into the pool
  // twice, and the loop below would then draw it twice.
  for (int stray : {back, back, back + 1, 33000, 33001, -1, 5000}) mgr_->ReturnPort(stray);
  std::set<int> later;
  // Draws until the pool is empty, which a negative port reports.
  for (int i = 0; i < 990; ++i) {
    const int port = mgr_->TakeFreePort();
    if (port < 0) break;
    EXPECT_TRUE(later.insert(port).second) << port;
    // The other 19 ports of the first round were never returned, so back is the only known port
    // that may turn up again.
    EXPECT_EQ(seen.count(port) != 0, port == back) << port;
  }
  EXPECT_EQ(later.count(back), 1u);
}

TEST_F(ConnectMgrTest, APortHeldByAnotherSocketIsSkipped) {
  // Taken only to learn where the pool currently starts; the next ports handed out should be the
  // even ones after it.
  const int first = mgr_->TakeFreePort();
  mgr_->ReturnPort(first);  // goes to the end of the pool
  int held = -1;
  int fd = -1;
  // Looks for the first even port that this test can bind itself, since other programs may hold
  // some. The loop stops as soon as a bind succeeds, so held is then the port that fd occupies.
  for (int candidate = first + 2; fd < 0 && candidate <= CWEMBARConnectMgr::kLastPort; candidate += 2) {
    fd = HoldUdpPort(candidate);
    held = candidate;
  }
  ASSERT_GE(fd, 0);
  // Fifty draws go well past the next few ports in the pool, where the held one normally lies.
  for (int i = 0; i < 50; ++i) {
    const int port = mgr_->TakeFreePort();
    EXPECT_NE(port, held);
    EXPECT_TRUE(CWEMBARConnectMgr::IsPortFree(port)) << port;
  }
  ::close(fd);
}

TEST(ConnectMgrFiles, TheDecoderListDecidesByTheFirstMatchingKey) {
  const fs::path file = WriteFile("decoders.xml",
                                  "<DecorderInfo>"
                                  "<Info><DECOCER_TAG>lumen</DECOCER_TAG><DecoderUseageInfo><OnlyGetStream>false"
                                  "</OnlyGetStream></DecoderUseageInfo></Info>"
                                  "<Info><DECOCER_TAG>orbax</DECOCER_TAG><DecoderUseageInfo><OnlyGetStream>False"
                                  "</OnlyGetStream></DecoderUseageInfo></Info>"
                                  "<Info/>"
                                  "</DecorderInfo>");
  // The file has three Info entries, but the empty one adds nothing, so two remain. The values
  // keep their case, which decides the results below.
  const auto list = CWEMBARConnectMgr::ReadDecoderList(file.string());
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.at("lumen"), "false");
  EXPECT_EQ(list.at("orbax"), "False");
  const struct {
    const char* tag;
    int expected;
  } tags[] = {{"lumen", 0}, {"lum", 0}, {"lumen-hd", 0}, {"orbax", 1}, {"other", 1}, {"", 1}};
  // A tag matches a key when it is shorter or longer than it: lum and lumen-hd both find lumen.
  // Only the exact text false gives 0, so orbax with False gives 1, as does a tag without a match.
  for (const auto& t : tags) EXPECT_EQ(CWEMBARConnectMgr::OnlyGetStream(list, t.tag), t.expected) << t.tag;
  EXPECT_EQ(CWEMBARConnectMgr::OnlyGetStream({{"", "false"}, {"orbax", "1"}}, "orbax"), 0);
  fs::remove(file);
}

// TCP gives 1 and UDP gives 0. Anything else keeps the current value: another case, another root
// element, text that is not XML or a file that does not exist. In the first two cases the current
// value is the opposite of the expected one, so ignoring the file would fail.
TEST(ConnectMgrFiles, TheTransportFileSaysUdpOrTcpExactly) {
  const struct {
    const char* text;
    int current;
    int expected;
  } cases[] = {
      {"<TransMethordConfig><TransMethord>TCP</TransMethord></TransMethordConfig>", 0, 1},
      {"<TransMethordConfig><TransMethord>UDP</TransMethord></TransMethordConfig>", 1, 0},
      {"<TransMethordConfig><TransMethord>tcp</TransMethord></TransMethordConfig>", 0, 0},
      {"<Other><TransMethord>TCP</TransMethord></Other>", 0, 0},
      {"not xml", 1, 1},
  };
  for (const auto& c : cases) {
    const fs::path file = WriteFile("trans.xml", c.text);
    EXPECT_EQ(CWEMBARConnectMgr::ReadTransMethod(file.string(), c.current), c.expected) << c.text;
    fs::remove(file);
  }
  EXPECT_EQ(CWEMBARConnectMgr::ReadTransMethod("/nonexistent/TransMethordConfig.xml", 1), 1);
}

TEST(ConnectMgrFiles, TheLocalAddressIsTheOneFacingTheGateway) {
  EXPECT_EQ(CWEMBARConnectMgr::AddressFacing("127.0.0.1", 7100), "127.0.0.1");
  // Text that does not parse as an address gives an empty result instead of some default address.
  EXPECT_EQ(CWEMBARConnectMgr::AddressFacing("not an address", 7100), "");
}

TEST_F(ConnectMgrTest, OneLoginPerGatewayAddressAndPortAndEachIsLoggedOut) {
  testbed::CascadeGatewayServer first([](const std::string&) { return std::string(); });
  // Both gateways share one address and differ only in port, so the port must be part of what
  // identifies a login.
  testbed::CascadeGatewayServer second([](const std::string&) { return std::string(); });
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  const int a = mgr_->ConnectToWembar("127.0.0.1", first.Port());
  ASSERT_GE(a, 0);
  // The second call returns the existing handle; the login count of 1 below shows that the gateway
  // was not asked again.
  EXPECT_EQ(mgr_->ConnectToWembar("127.0.0.1", first.Port()), a);
  const int b = mgr_->ConnectToWembar("127.0.0.1", second.Port());
  ASSERT_GE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(first.Logins(), 1);
  EXPECT_EQ(second.Logins(), 1);
  EXPECT_EQ(mgr_->GetLocalAddress(), "127.0.0.1");
  // Each pair spoils just one half of address and port, so each half is checked by itself.
  for (const auto& [address, port] : {std::pair<const char*, int>{"", first.Port()}, {"127.0.0.1", 0}}) {
    EXPECT_EQ(mgr_->ConnectToWembar(address, port), -1) << address << ":" << port;
  }
  mgr_->DisConnectToWembar();
  // The gateway may count the logout a little after the call returns, so the test waits for it.
  EXPECT_TRUE(first.WaitFor([&] { return first.Logouts() == 1; }, 5000));
  EXPECT_TRUE(second.WaitFor([&] { return second.Logouts() == 1; }, 5000));
  // A login after the logout is a new one.
  EXPECT_GE(mgr_->ConnectToWembar("127.0.0.1", first.Port()), 0);
  // The count of 2 shows that the disconnect also dropped the remembered login. The new handle is
  // not compared with the old one.
  EXPECT_EQ(first.Logins(), 2);
}
