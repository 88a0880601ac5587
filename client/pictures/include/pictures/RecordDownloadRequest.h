// The worker's record-download request (command 7) of a download row, a
// download through the download tool or an analysis request.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/PlaybackStartInfo.h"
#include "core/TaskBeginInfo.h"
#include "kelvarn/kelvarn.h"

struct DOWNLOAD_REQUEST {
  int64_t begin = 0;
  int64_t end = 0;
  int rowId = -1;
  int partnerId = -1;
  int type = 1;  // 1 a row of the list, 2 the download tool, 3 analysis
  HWND resultWnd = 0;
};

// The application type of a server: its own, else (a server that names
// none) the launch request's.
std::string AppTypeOf(const app_server_s& server);
// The application type of the camera's application server; the launch
// request's when the camera has no server.
std::string CameraAppType(const TASK_BEGIN_INFO& camera);
// The analysis document (UTF-8, as declared) handed to the worker.
std::string BuildAnalyzeParam(const TASK_BEGIN_INFO& camera);
// "%s_%04d年%02d月%02d日%02d时%02d分%02d秒" of the camera name and the local
// begin time (GBK).
std::string DownloadFileName(const std::string& cameraName, int64_t begin);
// Copies text into a field of `width` bytes, cut after the last whole
// UTF-8 character that fits.
void CopyUtf8Field(char* field, size_t width, const std::string& text);
// The stream address and port by platform: the camera's gateway on
// "KETMO1.X", else the application server of the camera; false (logged,
// naming `where`) for an application type other than "wembar" and "vms".
bool FillStreamSource(const std::string& tag, const std::string& appType, const TASK_BEGIN_INFO& camera,
                      const app_server_s* server, RECORD_DOWNLOAD_INFO& out,
                      const char* where = "SendDownloadRrquest");
// Fills the record; false (logged, naming `where`) when no stream source is
// known.
bool BuildRecordDownloadInfo(const DOWNLOAD_REQUEST& request, const TASK_BEGIN_INFO& camera,
                             RECORD_DOWNLOAD_INFO& out, const char* where = "SendDownloadRrquest");
// The message-list text of the download tool's answer (2035) for a name
// (GBK in, GBK out).
std::string DownloadToolResultText(const std::string& gbkName, int code);
