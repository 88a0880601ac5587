// The launch path: a web page's launch line through CCmdLineParseMgr. The
// gateway generation "pelmora" asks the HTTPS test gateway (certificates
// made now) for the launch agreement and the platform account; the older
// generations carry everything in the line itself.
#include <ctime>
#include <string>

#include "DemoLaunchKey.h"
#include "DemoRunner.h"
#include "DemoSections.h"
#include "DemoTempFolder.h"
#include "core/CmdLineParseMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/SimpleHttpClient.h"
#include "mirrel/mirrel.h"
#include "testbed/GatewayServer.h"
#include "testbed/TestPki.h"

namespace {

// Serves the transcript only: a type not listed here is printed as unknown and does not stop the
// run.
const char* RequestTypeName(int32_t type) {
  switch (type) {
    case LAUNCH_REQ_PLAYBACK: return "playback";
    case LAUNCH_REQ_PLAYREAL: return "live view";
    case LAUNCH_REQ_ALTERNATION: return "alternation";
    case LAUNCH_REQ_CAMERA_LIST_PAGE: return "camera list page";
    case LAUNCH_REQ_PLAYBACK_GRIDTRACK: return "playback, grid track";
    case LAUNCH_REQ_PLAYREAL_GRIDTRACK: return "live view, grid track";
    case LAUNCH_REQ_PTZ: return "PTZ control";
    case LAUNCH_REQ_SNAP: return "snapshot";
    case LAUNCH_REQ_RECORD: return "clip recording";
    case LAUNCH_REQ_PLAYBACK_CTRL: return "playback control";
    case LAUNCH_REQ_STOP_PLAY: return "stop play";
    default: return "unknown";
  }
}

// Takes Unix seconds and prints them in UTC, so the text does not depend on the machine's time
// zone: 1797818400 becomes 2026-12-21 02:00:00 UTC. That is 23 characters, which fit the buffer
// with the closing zero.
std::string UtcText(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm parts {};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

// Parses one line as the main dialog does and prints what came out.
LAUNCH_REQUEST_INFO ParseAndShow(DemoOutput& out, const std::string& line) {
  // The line can hold a ticket or a password in plain text, so it goes through MaskCmdLine before
  // it reaches the transcript, which ShowSecretsStayed searches later.
  out.Line("   launch line (as logged): %s", CCmdLineParseMgr::MaskCmdLine(line).c_str());
  LAUNCH_REQUEST_INFO request;
  int tagChanged = 0;
  const int found = CCmdLineParseMgr::GetInstance()->ParseCmdLine(line, &request, &tagChanged);
  DemoExpect(found == 1, "the protocol head was not found");
  out.Line("   version tag %s, request type %d (%s), windows %d, platform generation changed: %s",
           request.versionTag.c_str(), request.requestType, RequestTypeName(request.requestType),
           request.windowCount, tagChanged ? "yes" : "no");
  for (const LAUNCH_CAMERA_INFO& entry : request.cameras) {
    const TASK_BEGIN_INFO& cam = entry.camera;
    std::string line2 = "   camera " + std::string(cam.indexCode) + ": " + RequestTypeName(entry.requestType) +
                        ", platform " + cam.platformAddress + ":" + std::to_string(cam.platformPort) +
                        (cam.httpsFlag ? " (https)" : "") + ", login \"" + DemoOutput::Show(cam.loginName) +
                        "\" password \"" + MaskSecret(cam.loginPassword) + "\" ticket \"" + MaskSecret(cam.ticket) +
                        "\"";
    if (cam.gatewayFlag) line2 += ", account from the gateway";
    // Preset 0 is printed as well; only a negative number leaves the preset out.
    if (cam.entryNumber >= 0) line2 += ", preset " + std::to_string(cam.entryNumber);
    if (entry.timeSpan.HasRange())
      line2 += ", from " + UtcText(entry.timeSpan.begin) + " to " + UtcText(entry.timeSpan.end);
    // The finished text is passed as an argument and not as the format, so a percent sign in a
    // parsed field is printed as it is.
    out.Line("%s", line2.c_str());
  }
  return request;
}

// The authority the client checks the gateway against, for one scope.
struct TrustedAuthority {
  // The CA file is a static setting shared by the whole process. Holding it in a guard resets it
  // even when a failed DemoExpect throws out of the section.
  explicit TrustedAuthority(const std::string& caFile) { SimpleHttpClient::SetCaFile(caFile); }
  ~TrustedAuthority() { SimpleHttpClient::SetCaFile(""); }
};

}  // namespace

void ShowGatewayLaunch(DemoOutput& out) {
  // Declared before the key that is made in it, so the folder is removed only after the key object
  // is gone.
  DemoTempFolder scratch;
  testbed::TestPki pki;
  // Needs a name, as an unnamed object would end with this statement. Being declared after pki it
  // is destroyed first, so the setting is reset before the certificates' owner goes.
  const TrustedAuthority trust(pki.CaFile());
  DemoLaunchKey key(scratch.Path());

  const std::string appSecret = "demo-app-secret-7f3a";
  const std::string timeSecret = "ts-5521-demo";
  const std::string accountPassword = "jexlo-Pw-9931";
  // Noted before anything is printed; the last section looks for each of these texts in the output
  // files.
  for (const std::string& s : {appSecret, timeSecret, accountPassword}) out.NoteSecret(s);

  testbed::GatewayServer gateway(pki.ServerCert(), pki.ServerKey());
  gateway.SetApp("demo-app", appSecret);
  // The password is pasted into the JSON without escaping, so it must not contain a quote or a
  // backslash.
  gateway.SetUserAndAppAnswer(R"({"userAndAppService":{"ip":"10.20.30.40","port":"8443",)"
                              R"("userName":"jexlo-demo","password":")" +
                              accountPassword + "\"}}");
  out.Line("   test gateway: https://127.0.0.1:%d (certificate of a CA made for this run)", gateway.Port());

  // The gateway was given the plain secret while the launch line carries only this encrypted form,
  // so the parser has to decrypt it before it can sign a request correctly.
  const std::string encrypted = key.Encrypt(appSecret);
  out.NoteSecret(encrypted);
  const std::string line = "QorKavrel://VersionTag:pelmora;svrip:127.0.0.1;svrport:" + std::to_string(gateway.Port()) +
                           ";appkey:demo-app;appsecret:" + encrypted +
                           ";reqtype:playreal;wndcount:4;time:20261221103000;timesecret:" + timeSecret +
                           ";camlist:cam-0001,cam-0002_3";
  const LAUNCH_REQUEST_INFO request = ParseAndShow(out, line);

  for (const testbed::GatewayRequest& r : gateway.Requests()) {
    // The query is cut off before printing, so /a/b?x=1 shows as /a/b. A target without a question
    // mark is shown whole, because substr takes npos as "to the end".
    out.Line("   gateway saw %s %s, signature %s", r.method.c_str(), r.target.substr(0, r.target.find('?')).c_str(),
             r.signatureOk ? "valid" : "INVALID");
    DemoExpect(r.signatureOk, "the gateway refused a signature");
  }
  // One request for the agreement and one for the account: the count stays two although the line
  // names two cameras.
  DemoExpect(gateway.Requests().size() == 2, "the gateway was not asked for agreement and account");
  // The size is tested first, so cameras[0] is not touched on an empty list. The std::string makes
  // this a comparison of text and not of addresses.
  DemoExpect(request.cameras.size() == 2 && std::string(request.cameras[0].camera.loginName) == "jexlo-demo",
             "the cameras did not get the gateway's account");
}

void ShowOlderLaunches(DemoOutput& out) {
  out.Line("-- \"DOLVEX1.0\"");
  const std::string ticket = "TGT-2291-dolvexDemoTicket";
  out.NoteSecret(ticket);
  // One camera comes without a number after its code and one with it, so both forms pass through
  // the parser.
  const LAUNCH_REQUEST_INFO dolvex = ParseAndShow(
      out, "QorKavrel://VersionTag:DOLVEX1.0;reqtype:playreal;wndcount:9;jexloip:10.2.2.2;jexloport:443;"
           "httpsflag:1;user:" +
               ticket + ";loginname:admin;apptype:ketmo;camlist:cam-0101,cam-0102_2");
  DemoExpect(dolvex.cameras.size() == 2, "the DOLVEX1.0 cameras were not read");

  out.Line("-- \"KETMO2.0\"");
  const std::string storagePassword = "fennow-Pw-4410";
  out.NoteSecret(storagePassword);
  // Each camera carries its own begin and end in Unix seconds: cam-0201 asks for 3600 seconds,
  // 02:00 to 03:00 UTC, and cam-0202 for 1800, 02:00 to 02:30.
  const LAUNCH_REQUEST_INFO ketmo = ParseAndShow(
      out, "QorKavrel://VersionTag:KETMO2.0;reqtype:playback;wndcount:4;jexloip:10.3.3.3;jexloport:8080;"
           "fennowip:10.3.3.4;fennowport:6080;fennowuser:store;fennowpwd:" +
               storagePassword + ";camlist:cam-0201_1797818400_1797822000,cam-0202_1797818400_1797820200");
  // The storage server is not part of the returned request. It is read from shared data that takes
  // no argument to say which line is meant, so this belongs right after the KETMO2.0 parse.
  const LAUNCH_PLATFORM_DATA data = GetLaunchPlatformData();
  out.Line("   storage server %s:%d, user \"%s\" password \"%s\"", data.storageAddress, data.storagePort,
           data.storageUser, MaskSecret(data.storagePassword));
  DemoExpect(ketmo.cameras.size() == 2 && ketmo.cameras[0].timeSpan.HasRange(), "the KETMO2.0 playback was not read");
}
