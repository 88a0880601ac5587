// What every launch parser works with: the request, one working camera
// entry, the camera list text and the process-wide launch values, held
// under their lock for the parse.
#pragma once

#include <string>

#include "LaunchKeyTable.h"
#include "core/LaunchPlatformData.h"
#include "core/LaunchRequestInfo.h"

// The request-type words a tag knows.
enum class RequestWords {
  Basic,                   // "playback", "playreal"; other words leave the type
  GridTrack,               // also the two grid-track words
  GridTrackOrAlternation,  // and every other word asks for alternation
};

class CLaunchParseContext {
 public:
  // Logs the parser's start line and resets the request's window count.
  CLaunchParseContext(LAUNCH_REQUEST_INFO& request, const char* parser);

  // Applies one "reqtype" word to the request.
  void ApplyRequestWord(const std::string& value, RequestWords words);
  // 0 at the first refused item, else 1.
  int ReadItems(const std::string& body, const LaunchKeyTable& table) { return ApplyLaunchItems(body, table); }
  void AppendCameras(CameraEntrySyntax syntax) { AppendCameraEntries(cameraList, syntax, work, request); }

  LAUNCH_PLATFORM_DATA& Platform() { return lock_.Data(); }

  LAUNCH_REQUEST_INFO& request;
  LAUNCH_CAMERA_INFO work;
  TASK_BEGIN_INFO& camera;
  std::string cameraList;

 private:
  CLaunchPlatformLock lock_;
};
