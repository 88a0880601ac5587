/*
 * Opens a parse by logging its start and setting the window count to -1, then turns request words
 * into request types. Words are lowered first, so their case does not matter.
 */
#include "LaunchParseContext.h"

#include "LaunchLog.h"

CLaunchParseContext::CLaunchParseContext(LAUNCH_REQUEST_INFO& req, const char* parser)
    : request(req), camera(work.camera) {
  const std::string where = std::string("CCmdLineParseMgr::") + parser;
  LAUNCH_LOG(MIRREL_TRACE, where.c_str(), "%s start", parser);
  request.windowCount = -1;
}

void CLaunchParseContext::ApplyRequestWord(const std::string& value, RequestWords words) {
  const std::string word = ToLowerAscii(value);
  const bool gridTrack = words != RequestWords::Basic;
  if (word == "playback") {
    request.requestType = LAUNCH_REQ_PLAYBACK;
  } else if (word == "playreal") {
    request.requestType = LAUNCH_REQ_PLAYREAL;
  } else if (gridTrack && word == "playbackgridtrack9") {
    request.requestType = LAUNCH_REQ_PLAYBACK_GRIDTRACK;
    // The grid-track words also fix the window count at 9; the other branches leave it as it was.
    request.windowCount = 9;
  } else if (gridTrack && word == "playrealgridtrack9") {
    request.requestType = LAUNCH_REQ_PLAYREAL_GRIDTRACK;
    request.windowCount = 9;
  } else if (words == RequestWords::GridTrackOrAlternation) {
    request.requestType = LAUNCH_REQ_ALTERNATION;
  }
}
