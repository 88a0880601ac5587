// The parsers of the tags "KETMO2.0" (also "KETMO1.4EX"), "RAVUN1.0" and
// "KETMO1.X".
#include "LaunchLog.h"
#include "LaunchParseContext.h"
#include "core/CmdLineParseMgr.h"

// Turns the items of three launch tags into request fields and cameras. In each parser a context
// is built first, then a table whose handlers write straight into the request and the context, and
// ReadItems runs the text through that table; a result of 0 ends the parse with 0. The camera list
// is merely stored on the way and expanded by AppendCameras at the end, so address, port and type
// reach the cameras whatever the order of the items. The handlers hold references, so the table
// must not outlive its context.
int CCmdLineParseMgr::ParseCommandLineKETMO2_0(const std::string& body, LAUNCH_REQUEST_INFO* request) {
  CLaunchParseContext parse(*request, "ParseCommandLineKETMO2_0");
  LAUNCH_PLATFORM_DATA& pd = parse.Platform();
  TASK_BEGIN_INFO& camera = parse.camera;
  const LaunchKeyTable table = {
      {"reqtype",
       [&](const std::string& v) {
         parse.ApplyRequestWord(v, RequestWords::Basic);
         // Only the two words of this tag set the entries' type.
         const std::string word = ToLowerAscii(v);
         // Reads the type back from the request, so ApplyRequestWord has to run first; with
         // another word the entries keep the type they had.
         if (word == "playback" || word == "playreal") parse.work.requestType = request->requestType;
         return true;
       }},
      {"clear", SetNumber(request->clear)},
      {"wndcount", SetNumber(request->windowCount)},
      {"jexloip", RequireAddress(camera.platformAddress, "ParseCommandLineKETMO2_0", "jexloip")},
      {"jexloport", RequirePort(camera.platformPort, "ParseCommandLineKETMO2_0", "jexloport")},
      {"fennowip", SetText(pd.storageAddress)},
      {"fennowport", SetNumber(pd.storagePort)},
      {"fennowuser", SetText(pd.storageUser)},
      {"fennowpwd", SetText(pd.storagePassword)},
      {"wsip", SetText(pd.wsAddress)},
      {"wsport", SetNumber(pd.wsPort)},
      {"archivecode", SetText(pd.archiveCode)},
      {"user", SetText(pd.platformUser)},
      {"platformdata", SetText(pd.platformData)},
      {"camlist", SetText(parse.cameraList)},
      {"ivaip", SetText(pd.analysisToolAddress)},
      {"ivaport", SetNumber(pd.analysisToolPort)},
  };
  // No camera is added after a 0, but fields whose handlers already ran keep their new values.
  if (parse.ReadItems(body, table) == 0) return 0;
  // The choice waits until the items are read: for playback "C7_100_200" is split into code and
  // time span, for other types the text is one index code.
  parse.AppendCameras(request->requestType == LAUNCH_REQ_PLAYBACK ? CameraEntrySyntax::PlaybackRange
                                                                  : CameraEntrySyntax::Whole);
  return 1;
}

int CCmdLineParseMgr::ParseCommandLineRAVUN1_0(const std::string& body, LAUNCH_REQUEST_INFO* request) {
  CLaunchParseContext parse(*request, "ParseCommandLineRAVUN1_0");
  LAUNCH_PLATFORM_DATA& pd = parse.Platform();
  TASK_BEGIN_INFO& camera = parse.camera;
  const LaunchKeyTable table = {
      {"reqtype",
       [&](const std::string& v) {
         parse.ApplyRequestWord(v, RequestWords::GridTrack);
         // Here the type goes to the entries after every word, not just after two of them.
         parse.work.requestType = request->requestType;
         return true;
       }},
      {"wndcount", SetNumber(request->windowCount)},
      {"clear", SetNumber(request->clear)},
      {"jexloip", RequireAddress(camera.platformAddress, "ParseCommandLineRAVUN1_0", "jexloip")},
      {"jexloport", RequirePort(camera.platformPort, "ParseCommandLineRAVUN1_0", "jexloport")},
      {"wsip", SetText(pd.wsAddress)},
      {"wsport", SetNumber(pd.wsPort)},
      {"platfromdata", SetText(pd.platformData)},
      {"user", SetText(pd.platformUser)},
      {"camlist",
       [&](const std::string& v) {
         LAUNCH_LOG(MIRREL_INFO, "CCmdLineParseMgr::ParseCommandLineRAVUN1_0", "ParseCommandLineRAVUN1_0 camlist %s",
                    v.c_str());
         parse.cameraList = v;
         return true;
       }},
  };
  if (parse.ReadItems(body, table) == 0) return 0;
  // Whole entries are not cut at '_', so playback takes no time span from the list here.
  parse.AppendCameras(CameraEntrySyntax::Whole);
  return 1;
}

int CCmdLineParseMgr::ParseCommandLineKETMO1_X(const std::string& body, LAUNCH_REQUEST_INFO* request) {
  CLaunchParseContext parse(*request, "ParseCommandLineKETMO1_X");
  TASK_BEGIN_INFO& camera = parse.camera;
  // The cascade gateway names complete cameras: no platform query follows.
  camera.valid = 1;
  const LaunchKeyTable table = {
      {"reqtype",
       [&](const std::string& v) {
         parse.ApplyRequestWord(v, RequestWords::Basic);
         parse.work.requestType = request->requestType;
         return true;
       }},
      {"wembarip", RequireAddress(camera.platformAddress, "ParseCommandLineKETMO1_X", "wembarip")},
      {"wembarport", RequirePort(camera.platformPort, "ParseCommandLineKETMO1_X", "wembarport")},
      {"camname",
       [&](const std::string& v) {
         // The limit of 128 is written out and not taken from the field, so it must follow a
         // change of the field's length.
         codepage::CopyField(camera.cameraName, 128, v.c_str());
         return true;
       }},
      {"decodertag", SetText(camera.decoderTag)},
      {"camindexcode", SetText(parse.cameraList)},
  };
  if (parse.ReadItems(body, table) == 0) return 0;
  // camindexcode fills the same list as camlist does for the other tags, so one code is a list of
  // one.
  parse.AppendCameras(CameraEntrySyntax::Whole);
  return 1;
}
