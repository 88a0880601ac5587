#include "LaunchLinks.h"

#include <filesystem>
#include <fstream>

#include "LocalPlatform.h"
#include "common/MarkupEscape.h"

namespace testbed {

std::vector<LAUNCH_LINK> LaunchLinks(const LocalPlatform& platform, time_t now) {
  // Browsers hand the scheme over in lower case. Play requests name the
  // platform (the compact player's in the generation that signs on with a
  // ticket, which it needs); requests for a running cell (PTZ, snapshot) are read in the
  // gateway generation's form, which carries no platform.
  const std::string head =
      "qorkavrel://VersionTag:KETMO2.0;jexloip:127.0.0.1;jexloport:" + std::to_string(platform.FrontPort()) + ";";
  const std::string cell = "qorkavrel://VersionTag:pelmora;";
  const std::string storage = "fennowip:127.0.0.1;fennowport:" + std::to_string(platform.StoragePort()) +
                              ";fennowuser:" + platform.Settings().storageUser +
                              ";fennowpwd:" + platform.Settings().storagePassword + ";";
  // The older generation hands pictures straight to the storage server and
  // files them with the platform's tool service, found at the platform
  // address under the web application the platform data names.
  const std::string direct = "qorkavrel://VersionTag:KETMO1.4EX;jexloip:127.0.0.1;jexloport:" +
                             std::to_string(platform.FrontPort()) + ";" + storage + "wsip:127.0.0.1;wsport:" +
                             std::to_string(platform.FrontPort()) + ";platformdata:" + LocalPlatform::kWebApplication +
                             ";user:" + LocalPlatform::kUserName + ";";
  const std::string from = std::to_string(now - 3600), to = std::to_string(now - 1800);
  // Two generations log in through the single-sign-on web form: the one
  // whose page hands over the user's name and encrypted password, and the
  // one whose page names only the open-API gateway (over HTTPS), which
  // answers with the integration platform and its account.
  const PlatformSettings& settings = platform.Settings();
  const auto formLogin = [&](const std::string& cameras) {
    return "qorkavrel://VersionTag:DOLVEX1.0;jexloip:127.0.0.1;jexloport:" + std::to_string(platform.FrontPort()) +
           ";reqtype:PlayReal;wndcount:4;loginname:" + settings.ssoUser +
           ";loginpwd:" + platform.LaunchSecret(settings.ssoPassword) + ";camlist:" + cameras + ";";
  };
  // The same generation signs on with a ticket, and its pages name the
  // cameras that have a map link (their cell bars offer to add one).
  const std::string ticketed = "qorkavrel://VersionTag:DOLVEX1.0;jexloip:127.0.0.1;jexloport:" +
                               std::to_string(platform.FrontPort()) + ";";
  const std::string compact = ticketed + "MiniUI:1;reqtype:PlayReal;user:" + LocalPlatform::kTicket + ";camlist:";
  const std::string liveOnly = LocalPlatform::kLiveOnlyCamera;
  const std::string gateway = "qorkavrel://VersionTag:pelmora;svrip:127.0.0.1;svrport:" +
                              std::to_string(platform.ApiGatewayPort()) + ";appkey:" + LocalPlatform::kAppKey +
                              ";appsecret:" + platform.LaunchSecret(platform.AppSecret()) + ";time:" +
                              std::to_string(now) + ";timesecret:" + LocalPlatform::kTimeSecret +
                              ";httpsflag:0;reqtype:PlayReal;wndcount:4;camlist:cam-1;";
  return {
      {"live4", "Live view of four cameras",
       head + "reqtype:PlayReal;wndcount:4;camlist:cam-1,cam-2,cam-3,cam-4;"},
      {"playback2", "Playback of two cameras, the half hour an hour ago",
       head + storage + "reqtype:PlayBack;wndcount:4;camlist:cam-1_" + from + "_" + to + ",cam-2_" + from + "_" + to +
           ";"},
      {"playback_map_link", "Playback of one camera with a map link, the half hour an hour ago",
       ticketed + "reqtype:PlayBack;wndcount:4;impact:1;user:" + LocalPlatform::kTicket + ";camlist:cam-1_" + from +
           "_" + to + ";"},
      {"compact", "The compact player with one camera", compact + "cam-1;"},
      {"compact_live_only", "The compact player with the camera that may only be watched live",
       compact + liveOnly + ";"},
      {"sso_form", "Live view of one camera, logging in through the single-sign-on web form", formLogin("cam-1")},
      {"sso_form_live_only",
       "Live view of a camera with every right and of the one that may only be watched live, logging in through "
       "the single-sign-on web form",
       formLogin("cam-1," + liveOnly)},
      {"gateway_live", "Live view of one camera named by the open-API gateway over HTTPS", gateway},
      {"live_direct", "Live view of one camera whose pictures upload straight to the storage server",
       direct + "reqtype:PlayReal;wndcount:4;camlist:cam-1;"},
      {"ptz_up", "PTZ: the first cell's camera turns up",
       cell + "reqtype:ptzcontrol;ptzcmd:21;ptzaction:0;ptzspeed:5;wndselect:0;"},
      {"ptz_stop", "PTZ: the first cell's camera stops turning",
       cell + "reqtype:ptzcontrol;ptzcmd:21;ptzaction:1;ptzspeed:5;wndselect:0;"},
      {"snapshot", "A snapshot of the first cell", cell + "reqtype:snap;playtype:0;wndselect:0;"},
  };
}

bool WriteLinkPage(const std::string& path, const std::vector<LAUNCH_LINK>& links) {
  const std::string partial = path + ".new";
  {
    std::ofstream page(partial, std::ios::trunc);
    page << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Kavrel: local platform</title></head>\n"
            "<body>\n<h1>Kavrel on the local platform</h1>\n"
            "<p>Each link starts the client through its URL handler (scripts/install-url-protocol.sh), "
            "or hands the request to the client that runs.</p>\n<ul>\n";
    for (const LAUNCH_LINK& link : links) {
      page << "<li><a href=\"" << MarkupEscape(link.url) << "\">" << MarkupEscape(link.title) << "</a></li>\n";
    }
    page << "</ul>\n</body></html>\n";
    if (!page.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(partial, path, ec);
  return !ec;
}

}  // namespace testbed
