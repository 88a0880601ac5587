/*
 * Gives each test a fresh client and a set of running SOAP servers. SetUp drops the client
 * singletons, fills and starts the servers, then publishes their ports, both in the application
 * list and as routes of one front. Connect points the client at that front, and LogIn prepares the
 * single-sign-on answer before asking for a login. The order in SetUp matters, since a port is
 * read after its server has started. Elements stands apart and picks a request body to pieces for
 * the tests.
 */
#include "PlatformTestBed.h"

#include <chrono>
#include <thread>

#include "LaunchTestSupport.h"
#include "codepage/codepage.h"
#include "core/JEXLOMgr.h"
#include "core/PlatLogMgr.h"
#include "core/TaskInfoMgr.h"
#include "core/UserLoginMgr.h"

namespace platformtest {

soaptestbed::AppServer Server(const std::string& code, const std::string& type, const std::string& ip,
                              const std::string& httpPort, const std::string& https) {
  soaptestbed::AppServer s{{{"code", code + "-id"},
                            {"appCode", code},
                            {"appTypeCode", type},
                            {"domainCode", "D01"},
                            {"ip", ip},
                            {"httpPort", httpPort},
                            {"serverPort", "7000"}},
                           {}};
  // Without `https` the field is left out altogether, as for QUELT01; "-1" is listed as a value
  // like others.
  if (!https.empty()) s.ext.emplace_back("https", https);
  return s;
}

void ResetClientState() {
  // Records still being written use the platform data released below: let
  // them finish first (a loaded or instrumented run writes slowly).
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The wait is bounded: after 30 seconds the release goes ahead even with records pending, so a
  // stuck writer cannot hang the run.
  while (CPlatLogMgr::PendingRecords() != 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  CPlatLogMgr::ReleaseInstance();
  CJEXLOMgr::ReleaseInstance();
  CUserLoginMgr::ReleaseInstance();
  CTaskInfoMgr::ReleaseInstance();
  launchtest::ResetLaunchPlatformData();
}

void PlatformTestBed::SetUp() {
  ResetClientState();
  kelvarn_.SetDomainCode(std::string("D01"));
  users_.SetUser(soaptestbed::Fields{
      {"id", "u-7"}, {"name", "operator7"}, {"pwd", "user-pw-7"}, {"orgIndexCode", "org-7"}, {"code", "uc-7"}});
  users_.SetAuthCodes(std::string("codes"));
  operLog_.SetResult(std::string("ok"));
  // A failed ASSERT_TRUE leaves SetUp at once, before a list or route could name a server that is
  // not running.
  for (soaptestbed::SoapTestServer* s : std::initializer_list<soaptestbed::SoapTestServer*>{
           &kelvarn_, &cameras_, &devices_, &users_, &operLog_, &sso_, &vms_}) {
    ASSERT_TRUE(s->Start());
  }
  kelvarn_.SetServersWithExtField(DefaultServers());  // names the servers' ports
  const std::string services = "/brovisk-web/services/";
  front_.Route(services + "remoteAppSystemService", kelvarn_.Port());
  // Both rmpService routes share one path; the extra text DEVICE_INFO tells device requests from
  // camera requests.
  front_.Route(services + "rmpService", devices_.Port(), "DEVICE_INFO");
  front_.Route(services + "rmpService", cameras_.Port());
  front_.Route(services + "remoteUserService", users_.Port());
  front_.Route(services + "userAuthWebService", users_.Port());
  front_.Route(services + "remoteOperLogService", operLog_.Port());
}

void PlatformTestBed::TearDown() { ResetClientState(); }

TASK_BEGIN_INFO PlatformTestBed::Camera(const std::string& indexCode) const {
  TASK_BEGIN_INFO camera;
  codepage::CopyField(camera.indexCode, indexCode);
  codepage::CopyField(camera.platformAddress, "127.0.0.1");
  camera.platformPort = front_.Port();
  return camera;
}

int PlatformTestBed::Connect() {
  int changed = 0;
  CJEXLOMgr::GetInstance()->SetJexloInfo("127.0.0.1", front_.Port(), 0, &changed);
  return CJEXLOMgr::GetInstance()->Fun_ConnJexlo();
}

int PlatformTestBed::LogIn(const TASK_BEGIN_INFO& camera) {
  // `userid` repeats the id given to users_ in SetUp, and `user_info` joins it to the `tgc` value
  // with "&".
  soaptestbed::Fields row{{"st", "ST-1"}, {"userid", "u-7"}, {"tgc", "TGC-1"}, {"user_info", "u-7&TGC-1"}};
  sso_.SetResult(soaptestbed::PellwickServer::Document("0", &row));
  return CUserLoginMgr::GetInstance()->Fun_LoginByToken("TGT-1", camera);
}

soaptestbed::AppServer PlatformTestBed::CasServer() const {
  return Server("CAS01", "cas", "127.0.0.1", std::to_string(sso_.Port()), "-1");
}

std::vector<soaptestbed::AppServer> PlatformTestBed::DefaultServers() const {
  return {CasServer(), Server("QUELT01", "quelt", "10.0.0.2", "80"),
          Server("VMS01", "vms", "127.0.0.1", std::to_string(vms_.Port()), "-1")};
}

std::vector<std::pair<std::string, std::string>> Elements(const std::string& body, const std::string& record) {
  std::vector<std::pair<std::string, std::string>> out;
  const size_t begin = body.find("<" + record + ">");
  const size_t end = body.find("</" + record + ">");
  if (begin == std::string::npos || end == std::string::npos) return out;
  // Each round needs `at` on the "<" of a child, so children must follow one another without
  // blanks. In "<a><b>1</b></a>" with record "a", `at` starts at 3, the value "1" is taken, and
  // `at` becomes 7 + 1 + 3 = 11, the start of "</a>".
  for (size_t at = begin + record.size() + 2; at < end;) {
    const size_t nameEnd = body.find('>', at);
    std::string name = body.substr(at + 1, nameEnd - at - 1);
    // Attributes are cut off the name; without a blank, npos makes substr keep the whole of it.
    const size_t space = name.find(' ');
    const std::string tag = name.substr(0, space);
    const size_t close = body.find("</" + tag + ">", nameEnd);
    // A child with no closing tag, such as "<b/>", ends the scan, and the pairs found so far are
    // returned.
    if (close == std::string::npos) break;
    out.emplace_back(tag, body.substr(nameEnd + 1, close - nameEnd - 1));
    at = close + tag.size() + 3;
  }
  return out;
}

}  // namespace platformtest
