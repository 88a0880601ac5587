/*
 * Fills the request for downloading a recording from a camera, and words the outcome for the user.
 * BuildRecordDownloadInfo sets the file, time and camera fields first, then leaves address, port
 * and platform kind to FillStreamSource, whose answer it returns. The previous-version tag and the
 * app type steer both: KETMO1.X takes the address from the camera, other tags need the camera's
 * app server. On a false return the output is partly filled and must not be used.
 */
#include "pictures/RecordDownloadRequest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "codepage/codepage.h"
#include "common/MarkupEscape.h"
#include "common/StringConv.h"
#include "core/ClientConfigMgr.h"
#include "core/JEXLOMgr.h"
#include "core/LaunchPlatformData.h"
#include "common/PlayErrorMsg.h"
#include "mirrel/mirrel.h"
#include "pictures/PictureText.h"

namespace {

std::string Elem(const char* name, const std::string& gbkValue) {
  return std::string("<") + name + ">" + MarkupEscape(AnsiToUtf8(gbkValue)) + "</" + name + ">";
}

template <size_t N>
void Copy(char (&field)[N], const char* text) {
  // The field width comes from the array type, so this works for true arrays and not for pointers.
  codepage::CopyField(field, N, text);
}

}  // namespace

std::string AppTypeOf(const app_server_s& server) {
  const std::string type(server.appTypeCode, strnlen(server.appTypeCode, sizeof server.appTypeCode));
  // A server that names no type takes the one from the launch data.
  return type.empty() ? GetLaunchPlatformData().appType : type;
}

std::string CameraAppType(const TASK_BEGIN_INFO& camera) {
  app_server_s server;
  std::memset(&server, 0, sizeof(server));
  // The tag is tested first, so KETMO1.X skips the server lookup. A failed lookup also falls back
  // to the launch data instead of reporting an error.
  if (GetPreviousVersionTag() == "KETMO1.X" || !CJEXLOMgr::GetInstance()->GetAppServerByCode(camera.appCode, &server))
    return GetLaunchPlatformData().appType;
  return AppTypeOf(server);
}

std::string BuildAnalyzeParam(const TASK_BEGIN_INFO& camera) {
  LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  const std::string tag = GetPreviousVersionTag();
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><IvaAnalyzeParam>";
  // Either the tag or the camera's app type is enough for KETMO20, and this test wins over
  // KETMO1.4EX. With neither, the element is left out.
  if (tag == "KETMO2.0" || CameraAppType(camera) == "ketmo") text += Elem("Vision", "KETMO20");
  else if (tag == "KETMO1.4EX") text += Elem("Vision", "KETMO142");
  text += Elem("CameraName", camera.cameraName);
  text += Elem("CameraIndex", camera.indexCode);
  text += Elem("IVASvrIP", launch.analysisToolAddress);
  text += Elem("IVASvrPort", std::to_string(launch.analysisToolPort));
  text += Elem("User", launch.platformUser);
  text += Elem("ArchiveCode", launch.archiveCode);
  text += Elem("UserData", launch.platformData);
  text += Elem("PlatformURL", std::string("http://") + launch.wsAddress + ":" + std::to_string(launch.wsPort));
  text += Elem("FennowIp", launch.storageAddress);
  text += Elem("FennowPort", std::to_string(launch.storagePort));
  text += Elem("FennowUser", launch.storageUser);
  // The analysis tool logs in to the storage server with it; the worker
  // passes it on and masks it in its log.
  text += Elem("FennowPasswd", launch.storagePassword);
  return text + "</IvaAnalyzeParam>";
}

std::string DownloadFileName(const std::string& cameraName, int64_t begin) {
  time_t t = static_cast<time_t>(begin);
  struct tm local {};
  localtime_r(&t, &local);
  char text[512] = {};
  // The format is converted to the ANSI code page so that it matches the camera name; mixing in
  // UTF-8 would garble one of the two. Long names are cut to fit the buffer.
  std::snprintf(text, sizeof text, Utf8ToAnsi("%s_%04d年%02d月%02d日%02d时%02d分%02d秒").c_str(), cameraName.c_str(),
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Copies UTF-8 text into a fixed field, zero-filled to its end; width must be at least 1. With
// width 8 and "ab" followed by two three-byte characters, the cut starts at 7, steps back to 5 and
// keeps "ab" and the first character.
void CopyUtf8Field(char* field, size_t width, const std::string& text) {
  std::memset(field, 0, width);
  size_t length = text.size() < width ? text.size() : width - 1;
  // Never end inside a character: step back over continuation bytes.
  if (length < text.size()) {
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(field, text.data(), length);
}

bool BuildRecordDownloadInfo(const DOWNLOAD_REQUEST& request, const TASK_BEGIN_INFO& camera,
                             RECORD_DOWNLOAD_INFO& out, const char* where) {
  // Runs before the fields are set, since the steps below leave some untouched, such as httpsFlag
  // for a plain HTTP server.
  out.Init();
  SNAP_CONFIG_INFO snap;
  CClientConfigMgr::GetInstance()->GetSnapConfig(snap);
  const std::string tag = GetPreviousVersionTag();
  out.maxFileSize = static_cast<int32_t>(snap.recordPacketSize);
  Copy(out.folder, snap.recordFolder);
  Copy(out.fileName, DownloadFileName(camera.cameraName, request.begin).c_str());
  out.rowId = request.rowId;
  out.partnerRowId = request.partnerId;
  out.resultWnd = static_cast<uint32_t>(request.resultWnd);
  PLAYBACK_CAMERA_INFO& c = out.camera;
  // The search range is an hour wider on both sides than the wanted one: a begin of 10000 gives
  // 6400. The exact bounds go into value224 and value228 below.
  c.beginTime = static_cast<int32_t>(request.begin - 3600);
  c.endTime = static_cast<int32_t>(request.end + 3600);
  Copy(c.recordLocation, camera.recordLocation);
  c.value40 = 23;
  c.value44 = 0;
  Copy(c.decoderTag, camera.decoderTag);
  Copy(c.indexCode, camera.indexCode);
  c.requestType = request.type;
  c.value224 = static_cast<int32_t>(request.begin);
  c.value228 = static_cast<int32_t>(request.end);
  // Type 3 carries the analysis parameters as UTF-8 XML, which needs the cut at a character
  // boundary; the other types carry the camera name in the same field.
  if (request.type == 3) CopyUtf8Field(c.requestText, sizeof c.requestText, BuildAnalyzeParam(camera));
  else Copy(c.requestText, camera.cameraName);
  if (tag == "KETMO1.X") return FillStreamSource(tag, std::string(), camera, nullptr, out, where);
  app_server_s server;
  std::memset(&server, 0, sizeof(server));
  if (!CJEXLOMgr::GetInstance()->GetAppServerByCode(camera.appCode, &server)) {
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,%s GetImpAppFail %s %s", __LINE__, where,
                 camera.indexCode, camera.platformAddress, camera.appCode);
    return false;
  }
  // The server's own type decides, as for a playback start: the platform's
  // links name none.
  return FillStreamSource(tag, AppTypeOf(server), camera, &server, out, where);
}

bool FillStreamSource(const std::string& tag, const std::string& appType, const TASK_BEGIN_INFO& camera,
                      const app_server_s* server, RECORD_DOWNLOAD_INFO& out, const char* where) {
  PLAYBACK_CAMERA_INFO& c = out.camera;
  // Has to come before the null test, because this tag is called with no server at all.
  if (tag == "KETMO1.X") {
    out.platformKind = 1;
    Copy(c.serviceAddress, camera.platformAddress);
    c.servicePort = camera.platformPort;
    return true;
  }
  if (server == nullptr) return false;
  Copy(c.serviceAddress, server->ip);
  Copy(c.domainCode, server->domainCode);
  // The app type selects the port: wembar uses serverPort, vms its HTTPS or HTTP port. For vms, an
  // https text of "443" gives port 443 with the flag set, an empty one gives httpPort.
  if (appType == "wembar") {
    out.platformKind = 1;
    c.servicePort = std::atoi(server->serverPort);
  } else if (appType == "vms") {
    out.platformKind = 0;
    // A server without an HTTPS port (empty text, or -1) is reached over HTTP.
    const int https = std::atoi(server->https);
    if (server->https[0] != '\0' && https != -1) {
      c.servicePort = https;
      c.httpsFlag = 1;
    } else {
      c.servicePort = std::atoi(server->httpPort);
    }
  } else {
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,UnDefined AppType %s", __LINE__, where,
                 appType.c_str());
    return false;
  }
  return true;
}

std::string DownloadToolResultText(const std::string& gbkName, int code) {
  // The name is already in the ANSI code page, so the fixed parts are converted before joining.
  // 13005 and -1 have their own wording; other codes go to GetPlayErrorMsg.
  if (code == 13005)
    return Utf8ToAnsi("下载") + gbkName + Utf8ToAnsi("打开下载工具失败，请检查下载工具是否正确安装");
  if (code == -1) return gbkName + Utf8ToAnsi("开始下载失败");
  std::string error;
  GetPlayErrorMsg(code, error);
  return gbkName + Utf8ToAnsi("开始启用下载工具， ") + error;
}
