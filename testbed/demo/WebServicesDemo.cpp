// The platform's web services: the single-sign-on login over HTTPS (login
// form and SOAP service), and the user, application-system, resource and
// operation-log clients, against the testbed's stand-ins.
#include <dremmick/dremmick.h>
#include <kelvarn/kelvarn.h>
#include <kestrow/kestrow.h>
#include <pellwick/pellwick.h>
#include <trossel/trossel.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DemoRunner.h"
#include "DemoSections.h"
#include "mirrel/mirrel.h"
#include "soaptestbed/DremmickServer.h"
#include "soaptestbed/KelvarnServer.h"
#include "soaptestbed/KestrowServer.h"
#include "soaptestbed/PellwickServer.h"
#include "soaptestbed/TestCertificates.h"
#include "soaptestbed/TrosselServer.h"
#include "ssotestbed/CasLoginServer.h"

using soaptestbed::Fields;

namespace {

const char kSsoPath[] = "/cas/services/remoteSsoService";
const char kUserPath[] = "/brovisk-web/services/remoteUserService";
const char kAuthPath[] = "/brovisk-web/services/userAuthWebService";
const char kAppPath[] = "/brovisk-web/services/remoteAppSystemService";
const char kResourcePath[] = "/brovisk-web/services/zembrikService";
const char kOperLogPath[] = "/brovisk-web/services/remoteOperLogService";
const char kIp[] = "10.9.8.7";
const char kMac[] = "00-16-3E-10-20-30";
// The user the single-sign-on stand-in names, and the other services ask about.
const char kUserId[] = "u-1001";

// The authority the web-service clients check their peers against, for one scope.
struct TrustedAuthority {
  // The variable belongs to the whole process, so the object has to stay alive across the client
  // calls that need it. The 1 replaces a value set earlier; the destructor removes the variable
  // and does not put that value back.
  explicit TrustedAuthority(const std::string& caFile) { setenv("KAVREL_SOAP_CAFILE", caFile.c_str(), 1); }
  ~TrustedAuthority() { unsetenv("KAVREL_SOAP_CAFILE"); }
};

template <typename Server>
void Start(Server& server, const char* what) {
  DemoExpect(server.Start(), std::string("the ") + what + " stand-in did not start");
}

// Logs in by password on the login page, then trades the granting ticket
// for a service ticket and that for the user's id.
void SingleSignOn(DemoOutput& out, const soaptestbed::TestCertificates& certs) {
  const std::string user = "operator1", password = "Demo-Passw0rd!", tgt = "TGT-31-kavrelDemoTicket";
  const std::string serviceTicket = "ST-77-kavrelDemoService", tgc = "TGC-77-kavrelDemo";
  // Noted before the first line is printed. Below, these values reach out.Line only through
  // MaskSecret.
  for (const std::string& s : {password, tgt, serviceTicket, tgc}) out.NoteSecret(s);

  ssotestbed::CasLoginServer page;
  // The account holds the same kIp and kMac that CAS_LoginByPwd sends below, so both sides have to
  // change together.
  page.SetAccount({user, password, kIp, kMac, "127.0.0.1", "3"});
  page.SetTicket(tgt);
  DemoExpect(page.Start(certs.ServerPem()), "the login page did not start");
  char ticket[128] = "";
  // The granting ticket comes back in `ticket`, which CAS_ApplyST takes as its input further down.
  const int login = CAS_LoginByPwd(page.Address().c_str(), true, user.c_str(), password.c_str(), kIp, kMac, ticket,
                                   sizeof ticket, true, false);
  out.Line("   CAS_LoginByPwd(https://%s, \"%s\", password \"%s\") = %d, granting ticket \"%s\"",
           page.Address().c_str(), user.c_str(), MaskSecret(password.c_str()), login, MaskSecret(ticket));
  // A zero status is not enough: the ticket must also be the one the page was given. tgt is a
  // std::string, so == compares the characters and not two addresses.
  DemoExpect(login == 0 && tgt == ticket, "the web-form login failed");

  soaptestbed::PellwickServer sso;
  sso.UseTls(certs.ServerPem());
  Start(sso, "single-sign-on");
  // One field, "st", is the whole row the server returns to CAS_ApplyST.
  const Fields stRow{{"st", serviceTicket}};
  sso.SetResult(soaptestbed::PellwickServer::Document("0", &stRow));
  char st[128] = "";
  const int applied = CAS_ApplyST(sso.Url(kSsoPath).c_str(), ticket, st, sizeof st);
  out.Line("   CAS_ApplyST = %d, service ticket \"%s\"", applied, MaskSecret(st));
  DemoExpect(applied == 0, "no service ticket");

  const Fields loginRow{{"userid", kUserId}, {"tgc", tgc}};
  // The same server answers both ticket calls, so its result has to be replaced between them. With
  // the old row still set, the login would get an "st" field and no "userid".
  sso.SetResult(soaptestbed::PellwickServer::Document("0", &loginRow));
  char userId[64] = "", cookie[64] = "";
  // The call takes a single size for its two output buffers, so userId and cookie must keep the
  // same length (64 bytes each).
  const int byTicket = CAS_LoginByST(sso.Url(kSsoPath).c_str(), st, userId, cookie, sizeof userId);
  out.Line("   CAS_LoginByST = %d, user id \"%s\", granting cookie \"%s\"", byTicket, userId, MaskSecret(cookie));
  DemoExpect(byTicket == 0, "the service-ticket login failed");
}

void ShowUser(DemoOutput& out, const std::string& userId) {
  soaptestbed::TrosselServer server;
  const std::string storedPassword = "user-record-Pw-5";
  out.NoteSecret(storedPassword);
  // The name is spelled as UTF-8 bytes, three for each of its two characters, so it does not
  // depend on the encoding the compiler assumes for the source.
  server.SetUser(Fields{{"name", "\xE5\xBC\xA0\xE4\xB8\x89"},  // "张三"
                        {"pwd", storedPassword},
                        {"orgIndexCode", "org-01"},
                        {"deptIndexCode", "dept-07"},
                        {"code", userId}});
  server.SetAuthCodes(std::string("vaz_010100,vaz_010200,vaz_020100"));
  Start(server, "user service");
  // Zeroed because the fields are printed before the result is checked: a call that fails without
  // filling them then shows empty texts.
  USER_INFO info{};
  const int got = trossel_getbyid(server.Url(kUserPath).c_str(), userId.c_str(), info);
  out.Line("   trossel_getbyid = %d: name \"%s\", org %s, dept %s, code %s, password \"%s\"", got,
           DemoOutput::Show(info.name).c_str(), info.orgIndexCode, info.deptIndexCode, info.code,
           MaskSecret(info.pwd));
  DemoExpect(got == 0, "no user record");
  AUTOLOGIN_INFO login{};
  // snprintf cuts a longer address to the field and still ends it with a zero.
  std::snprintf(login.ipAddress, sizeof login.ipAddress, "%s", kIp);
  std::snprintf(login.macAddress, sizeof login.macAddress, "%s", kMac);
  // The returned text belongs to the caller and goes back through trossel_Free; null means
  // failure, which the next line prints as "(failed)".
  char* codes = trossel_getautocode(server.Url(kAuthPath).c_str(), userId.c_str(), "app_code_all", &login);
  out.Line("   trossel_getautocode: \"%s\"", codes ? codes : "(failed)");
  // The outcome is kept in a flag because the pointer must not be used once it is freed. The text
  // is thus already released when DemoExpect judges the call.
  const bool haveCodes = codes != nullptr;
  trossel_Free(codes);
  DemoExpect(haveCodes, "no authorisation codes");
}

void ShowApplications(DemoOutput& out) {
  soaptestbed::KelvarnServer server;
  server.SetDomainCode(std::string("D001"));
  // An AppServer is built from two lists: the plain fields, and a second one that here holds only
  // the https port. The listing below reads that port back as s.https.
  const soaptestbed::AppServer vms{Fields{{"code", "vms-01"}, {"appCode", "vms"}, {"appTypeCode", "vms"},
                                          {"domainCode", "D001"}, {"ip", "10.0.0.5"}, {"serverPort", "7302"},
                                          {"httpPort", "80"}, {"protocol", "http"}, {"status", "1"}},
                                   {{"https", "443"}}};
  const soaptestbed::AppServer stream{Fields{{"code", "stream-01"}, {"appCode", "wembar"}, {"appTypeCode", "wembar"},
                                             {"domainCode", "D001"}, {"ip", "10.0.0.6"}, {"serverPort", "554"},
                                             {"httpPort", "8081"}, {"status", "1"}},
                                      {}};
  server.SetServersWithExtField(std::vector<soaptestbed::AppServer>{vms, stream});
  server.SetStreamServer(stream);
  Start(server, "application-system");
  const std::string url = server.Url(kAppPath);
  char* domain = ZembrikRmoteAppClient__GetDomainCode(url.c_str(), "10.0.0.1");
  out.Line("   domain code: \"%s\"", domain ? DemoOutput::Show(domain).c_str() : "(failed)");
  const bool haveDomain = domain != nullptr;
  ZembrikRmoteAppClient__FreeDomainCode(domain);
  DemoExpect(haveDomain, "no domain code");

  // Starts as null so that the free call below has a defined pointer even if the listing fails and
  // sets nothing.
  app_server_s* servers = nullptr;
  const int count = ZembrikRmoteAppClient__GetAllAppByDomainCode(url.c_str(), "D001", &servers);
  // A zero or negative count runs no round, so a failed listing never touches the array.
  for (int i = 0; i < count; ++i) {
    const app_server_s& s = servers[i];
    out.Line("   application server %s: type %s at %s:%s, http %s, https \"%s\"", s.code, s.appTypeCode, s.ip,
             s.serverPort, s.httpPort, s.https);
  }
  // Freed before the count is checked. The 2 expected next stands for vms and stream, so a server
  // added to the list above changes it too.
  ZembrikRmoteAppClient__FreeAllApp(servers);
  DemoExpect(count == 2, "the application servers were not listed");

  app_server_s found{};
  // Here the caller owns the record and the call fills it in, so nothing has to be freed
  // afterwards.
  const int streamFound = ZembrikRmoteAppClient__FindStreamAppService(url.c_str(), "cam-0001", "D001", &found);
  out.Line("   stream service of cam-0001: %d, %s at %s:%s", streamFound, found.appCode, found.ip, found.serverPort);
  DemoExpect(streamFound == 0, "no stream service");
}

void ShowResources(DemoOutput& out, const std::string& userId) {
  soaptestbed::DremmickServer server;
  // The break between the two literals falls inside a character. The compiler joins them after
  // reading the escapes, so E8 A7 and 86 meet again as one three-byte sequence.
  server.SetResult(std::string("<rows><row indexCode=\"wall-01\" name=\"\xE5\xA4\xA7\xE5\x8E\x85\xE7\x94\xB5\xE8\xA7"
                               "\x86\xE5\xA2\x99\" rows=\"4\" cols=\"4\"/></rows>"));  // "大厅电视墙"
  Start(server, "resource");
  // "ST-demo" is a fixed text, not a ticket obtained by SingleSignOn, so this section does not
  // depend on the login having run.
  char* walls = ZembrikClient_FindDynRes(server.Url(kResourcePath).c_str(), "ST-demo", userId.c_str(), "TVWALL_INFO",
                                         nullptr);
  out.Line("   ZembrikClient_FindDynRes(TVWALL_INFO): %s", walls ? DemoOutput::Show(walls).c_str() : "(failed)");
  // Same order as for the other returned texts: print, remember the outcome, free, then check.
  const bool ok = walls != nullptr;
  ZembrikClient_FreeSearchResult(walls);
  DemoExpect(ok, "the resource search failed");
}

void ShowOperationLog(DemoOutput& out, const std::string& userId) {
  soaptestbed::KestrowServer server;
  server.SetResult(std::string("ok"));
  Start(server, "operation-log");
  const int written = kestrow(server.Url(kOperLogPath).c_str(), "vms", userId.c_str(), "operator1", "org-01", kIp,
                              kMac, "camera", "cam-0001", "live view", "started live view of cam-0001", "preview",
                              "open", 1);
  // The request count comes from the server's side, so the line shows what arrived as well as what
  // the client reported.
  out.Line("   kestrow(operation-log record) = %d; the service received %zu request(s)", written,
           server.RequestCount());
  DemoExpect(written == 0, "the operation-log record was refused");
}

}  // namespace

void ShowSingleSignOn(DemoOutput& out) {
  // Declared first and so destroyed last: the certificates outlast both the variable that names
  // their CA file and the servers started in SingleSignOn. ok() is checked before a path is taken
  // from them.
  soaptestbed::TestCertificates certs;
  DemoExpect(certs.ok(), "no test certificates (is openssl installed?)");
  const TrustedAuthority trust(certs.CaFile());
  SingleSignOn(out, certs);
}

// The user id is the constant, not the one SingleSignOn reads back. Each step starts its own
// server, which ends when the step returns, so the steps share no state.
void ShowPlatformServices(DemoOutput& out) {
  ShowUser(out, kUserId);
  ShowApplications(out);
  ShowResources(out, kUserId);
  ShowOperationLog(out, kUserId);
}
