// The operation log against the test gateway and the testbed's
// operation-log service.
#include <json/json.h>

#include <chrono>
#include <thread>

#include "LaunchTestSupport.h"
#include "PlatformTestBed.h"
#include "codepage/codepage.h"
#include "core/JEXLOMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/PlatLogMgr.h"
#include "core/SimpleHttpClient.h"
#include "core/TaskInfoMgr.h"
#include "core/UserLoginMgr.h"
#include "testbed/GatewayServer.h"
#include "testbed/TestPki.h"

using platformtest::Elements;
using platformtest::Server;
using soaptestbed::Fields;
using soaptestbed::PellwickServer;

namespace {

const std::string kContentUtf8 = "\xE7\x9B\x91\xE6\x8E\xA7\xE7\x82\xB9" "c1\xE5\xBC\x80\xE5\xA7\x8B";  // 监控点c1开始
const std::string kCameraUtf8 = "\xE5\xA4\xA7\xE9\x97\xA8";  // 大门
const std::string kObjectUtf8 = "\xE7\x9B\x91\xE6\x8E\xA7\xE7\x82\xB9";  // 监控点

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class PlatLogTest : public platformtest::PlatformTestBed {
 protected:
  static testbed::TestPki& Pki() {
    static testbed::TestPki pki;
    return pki;
  }
  void SetUp() override {
    PlatformTestBed::SetUp();
    SimpleHttpClient::SetCaFile(Pki().CaFile());
    gateway_.SetApp("log-key", "log-secret");
    ASSERT_EQ(Connect(), 1);
    Fields row{{"st", "ST-1"}, {"userid", "u-7"}, {"tgc", "TGC-1"}, {"user_info", "u-7&TGC-1"}};
    sso_.SetResult(PellwickServer::Document("0", &row));
    TASK_BEGIN_INFO camera = Camera("c1");
    camera.valid = 1;
    codepage::CopyField(camera.cameraName, codepage::Utf8ToGbk(kCameraUtf8));
    CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
    ASSERT_EQ(CUserLoginMgr::GetInstance()->Fun_LoginByToken("TGT-1", camera), 0);
    operLog_.Requests();
  }
  void TearDown() override {
    SimpleHttpClient::SetCaFile("");
    PlatformTestBed::TearDown();
  }
  void Launch(const std::string& tag, const std::string& appType) {
    CLaunchPlatformLock lock;
    lock.Data().previousVersionTag = tag;
    lock.Data().appType = appType;
    lock.Data().pelmora.serverAddress = "127.0.0.1";
    lock.Data().pelmora.serverPort = std::to_string(gateway_.Port());
    lock.Data().pelmora.appKey = "log-key";
    lock.Data().pelmora.appSecret = "log-secret";
  }
  PLAT_LOG_INFO Record(const std::string& indexCode) const {
    PLAT_LOG_INFO info;
    info.strIndexCode = indexCode;
    info.strWsIp = "127.0.0.1";
    info.strContent = codepage::Utf8ToGbk(kContentUtf8);
    info.strBusiness = "quelt_010100";
    info.strAct = "start";
    info.strOperatorObjectType = "ignored";
    info.strOperatorObjectValues = "ignored";
    info.nOperateResult = 1;
    return info;
  }
  // Posts and waits until the thread has written everything. The release
  // waits a bounded time only, which a loaded machine (or a sanitizer) can
  // exceed while a record is on the wire; so a record that goes out is first
  // awaited at the SOAP service, which always receives the last part of it
  // (`soapTotal`: what it has received in all by then).
  void PostAndDrain(const PLAT_LOG_INFO& info, size_t soapTotal = 0) {
    CPlatLogMgr::GetInstance()->PostPlatLog(info);
    if (soapTotal > 0) {
      EXPECT_TRUE(WaitFor([&] { return operLog_.RequestCount() >= soapTotal; }));
    }
    CPlatLogMgr::ReleaseInstance();
  }

  testbed::GatewayServer gateway_{Pki().ServerCert(), Pki().ServerKey()};
};

}  // namespace

TEST_F(PlatLogTest, GatewayRecordThenSoapRecord) {
  Launch("pelmora", "pelmora");
  kelvarn_.SetServersWithExtField(std::vector<soaptestbed::AppServer>{Server("PEL01", "pelmora", "10.0.0.3", "80")});
  CJEXLOMgr::GetInstance()->ClearAppServers();
  ASSERT_EQ(Connect(), 1);
  PostAndDrain(Record("c1"), 1);

  const auto posts = gateway_.Requests();
  ASSERT_EQ(posts.size(), 1u);
  const testbed::GatewayRequest& post = posts[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.target, "/pelmora/api/common/v1/RemoteOperationLogRestService/save");
  EXPECT_TRUE(post.signatureOk);
  EXPECT_EQ(post.headers.find("Content-Type")->second, "application/json;charset=UTF-8");
  EXPECT_EQ(post.headers.find("Accept")->second, "application/json");
  ASSERT_FALSE(post.body.empty());
  EXPECT_EQ(post.body.back(), '\n');
  EXPECT_EQ(post.body.find('\n'), post.body.size() - 1);  // one line
  Json::Value body;
  ASSERT_TRUE(Json::Reader().parse(post.body, body));
  EXPECT_EQ(body["appCode"].asString(), "PEL01");
  EXPECT_EQ(body["userId"].asString(), "u-7");
  EXPECT_EQ(body["operator"].asString(), "operator7");
  EXPECT_EQ(body["ip"].asString(), "127.0.0.1");
  EXPECT_EQ(body["operatorObjectType"].asString(), kObjectUtf8);
  EXPECT_EQ(body["operatorObjectKeys"].asString(), "c1");
  EXPECT_EQ(body["operatorObjectValues"].asString(), kCameraUtf8);
  EXPECT_EQ(body["content"].asString(), kContentUtf8);
  EXPECT_NE(post.body.find(kContentUtf8), std::string::npos);  // UTF-8 itself, not escaped
  EXPECT_EQ(body["business"].asString(), "quelt_010100");
  EXPECT_EQ(body["act"].asString(), "start");
  EXPECT_TRUE(body["operateResult"].isInt());
  EXPECT_EQ(body["operateResult"].asInt(), 1);
  EXPECT_EQ(body.size(), 12u);

  ASSERT_EQ(operLog_.RequestCount(), 1u);
  // Each argument reaches its member of the record.
  const auto elements = Elements(operLog_.LastBody(), "arg0");
  std::map<std::string, std::string> soap(elements.begin(), elements.end());
  const std::map<std::string, std::string> expected{
      {"appCode", "PEL01"}, {"userId", "u-7"}, {"operator", "operator7"}, {"operatorOrgId", "org-7"},
      {"ip", "127.0.0.1"}, {"mac", body["mac"].asString()}, {"operatorObjectType", kObjectUtf8},
      {"operatorObjectKeys", "c1"}, {"operatorObjectValues", kCameraUtf8}, {"content", kContentUtf8},
      {"business", "quelt_010100"}, {"act", "start"}, {"operateResult", "1"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(soap[name], value) << name;
  EXPECT_EQ(launchtest::LogText().find("log-secret"), std::string::npos);
}

// The signed record carries an HMAC of the app secret: it goes only to a
// gateway that passes the launch's own check and the gateway setting.
TEST_F(PlatLogTest, SignedRecordsGoOnlyToAllowedGateways) {
  const std::string port = std::to_string(gateway_.Port());
  const std::string listed = "10.9.9.9:1, 127.0.0.1:" + port;
  struct Run {
    const char* name;
    std::string address, port;
    const char* setting;  // null: not set
    bool posted;
  } runs[] = {
      {"valid, no setting", "127.0.0.1", port, nullptr, true},
      {"a host text that names a path",
       "127.0.0.1:" + port + "/pelmora/api/common/v1/RemoteOperationLogRestService/save#", "1", nullptr, false},
      {"listed with its port", "127.0.0.1", port, listed.c_str(), true},
      {"listed by host", "127.0.0.1", port, "127.0.0.1", true},
      {"not listed", "127.0.0.1", port, "10.9.9.9:1,127.0.0.1:1", false},
      {"an empty list", "127.0.0.1", port, "", false},
  };
  kelvarn_.SetServersWithExtField(std::vector<soaptestbed::AppServer>{Server("PEL01", "pelmora", "10.0.0.3", "80")});
  CJEXLOMgr::GetInstance()->ClearAppServers();
  ASSERT_EQ(Connect(), 1);
  size_t soap = 0;
  size_t posts = 0;
  for (const Run& r : runs) {
    Launch("pelmora", "pelmora");
    {
      CLaunchPlatformLock lock;
      lock.Data().pelmora.serverAddress = r.address;
      lock.Data().pelmora.serverPort = r.port;
    }
    if (r.setting != nullptr) setenv("KAVREL_GATEWAYS", r.setting, 1);
    PostAndDrain(Record("c1"), ++soap);
    unsetenv("KAVREL_GATEWAYS");
    if (r.posted) ++posts;
    EXPECT_EQ(gateway_.Requests().size(), posts) << r.name;
  }
}

TEST_F(PlatLogTest, SoapOnlyWithTheQueltServerWhenNoAppType) {
  Launch("DOLVEX1.0", "");
  PLAT_LOG_INFO info = Record("c1");
  info.bObjectGiven = true;
  info.strOperatorObjectType = "user";
  info.strOperatorObjectValues = "values";
  PostAndDrain(info, 1);
  EXPECT_TRUE(gateway_.Requests().empty());
  ASSERT_EQ(operLog_.RequestCount(), 1u);
  const auto elements = Elements(operLog_.LastBody(), "arg0");
  std::map<std::string, std::string> fields(elements.begin(), elements.end());
  EXPECT_EQ(fields["appCode"], "QUELT01");
  EXPECT_EQ(fields["operatorObjectType"], "user");
  EXPECT_EQ(fields["operatorObjectKeys"], "c1");
  EXPECT_EQ(fields["operatorObjectValues"], "values");

  // Without a server of the type the record still goes out, with no app code.
  CJEXLOMgr::GetInstance()->ClearAppServers();
  PostAndDrain(info, 2);
  ASSERT_EQ(operLog_.RequestCount(), 2u);
  const auto second = Elements(operLog_.LastBody(), "arg0");
  std::map<std::string, std::string> secondFields(second.begin(), second.end());
  EXPECT_EQ(secondFields["appCode"], "");
}

TEST_F(PlatLogTest, RecordsThatAreDropped) {
  struct Case {
    const char* name;
    const char* tag;
    const char* appType;
    const char* camera;
    bool loggedIn;
  } cases[] = {
      {"unknown camera", "pelmora", "pelmora", "c-unknown", true},
      {"tag KETMO2.0", "KETMO2.0", "", "c1", true},
      {"app type ketmo", "DOLVEX1.0", "ketmo", "c1", true},
      {"no user name", "pelmora", "pelmora", "c1", false},
  };
  TASK_BEGIN_INFO invalid = Camera("c-invalid");
  CTaskInfoMgr::GetInstance()->AddTaskInfo(invalid);
  for (const Case& c : cases) {
    if (!c.loggedIn) CUserLoginMgr::ReleaseInstance();
    Launch(c.tag, c.appType);
    PostAndDrain(Record(c.camera));
    EXPECT_TRUE(gateway_.Requests().empty()) << c.name;
    EXPECT_EQ(operLog_.RequestCount(), 0u) << c.name;
  }
  PostAndDrain(Record("c-invalid"));
  EXPECT_EQ(operLog_.RequestCount(), 0u);
}

TEST_F(PlatLogTest, ReleaseIsBoundedWhileTheGatewayIsSlow) {
  Launch("pelmora", "pelmora");
  gateway_.SetDelay(3);
  CPlatLogMgr::GetInstance()->PostPlatLog(Record("c1"));
  ASSERT_TRUE(WaitFor([&] { return !gateway_.Requests().empty(); }));
  CPlatLogMgr::ReleaseInstance();
  // The release did not wait for the gateway's answer: the SOAP record,
  // which follows it, has not gone out yet.
  EXPECT_EQ(operLog_.RequestCount(), 0u);
  // The program is told to end without its exit-time teardown.
  EXPECT_TRUE(CPlatLogMgr::WriterLeftBehind());
  // The record still finishes on its own thread, with the manager kept for it.
  EXPECT_TRUE(WaitFor([&] { return operLog_.RequestCount() == 1u; }));
  // Its call returns before the test ends (the program itself ends without
  // its exit-time teardown; a test's end tears the web-service layer down).
  EXPECT_TRUE(WaitFor([&] { return CPlatLogMgr::LeftBehindRecords() == 0; }));
}
