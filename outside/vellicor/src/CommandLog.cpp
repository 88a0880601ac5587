/*
 * Turns a received command into one readable log line. DescribeCommand writes the number, name and
 * size, compares the size with the one expected for that command, and lets the record be read only
 * on a match. The fields come from four functions that each switch on the command number, copy the
 * payload into a record type and print it, or give an empty string for a number they do not
 * handle. Nothing is kept between calls.
 */
#include "CommandLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "protocol/ClipRecordParam.h"
#include "plugin/PtzRecords.h"
#include "protocol/LocalFilePlayInfo.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/PlaybackStartInfo.h"
#include "protocol/PtzCtrlParam.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/SnapshotParam.h"
#include "protocol/VoiceTalkParam.h"
#include "protocol/WorkCmd.h"

namespace {

// Indexed by command number, so order matters: a name put in or taken out shifts all that follow.
// The empty entry at 11 keeps PLAY_CMD_REALPLAY_START at 12 and is logged as "unknown".
const char* const kNames[] = {
    "WORK_CMD_QUIT",          "PLAY_CMD_PLAYBACK_START",   "PLAY_CMD_PLAYBACK_STREAM", "PLAY_CMD_PLAYBACK_SEEK",
    "PLAY_CMD_PLAYBACK_STOP", "PLAY_CMD_PLAYBACK_PAUSE",   "PLAY_CMD_PLAYBACK_SPEED",  "PLAY_CMD_DOWNLOAD",
    "PLAY_CMD_DOWNLOAD_CTRL", "PLAY_CMD_SYNC_GROUP",       "PLAY_CMD_LOCAL_FILE",      "",
    "PLAY_CMD_REALPLAY_START", "PLAY_CMD_REALPLAY_STOP",   "PLAY_CMD_INSTANT_PLAYBACK", "PLAY_CMD_INSTANT_SAVE",
    "PLAY_CMD_INSTANT_SEEK",  "PLAY_CMD_INSTANT_PAUSE",    "PLAY_CMD_SNAPSHOT",        "PLAY_CMD_CLIP_RECORD",
    "PLAY_CMD_FRAME_STEP",    "PLAY_CMD_DIGITAL_ZOOM",     "PLAY_CMD_ZOOM3D",          "PLAY_CMD_PTZ",
    "WORK_CMD_DEBUG_MODE",    "WORK_CMD_CAPTURE",          "WORK_CMD_CONFIG_CHANGED",  "PLAY_CMD_VIDEO_PARAM",
    "WORK_CMD_TIME_CORRECT",  "WORK_CMD_IPC_READY",        "PLAY_CMD_SWAP_WND",        "PLAY_CMD_ADD_IMPACT",
    "PLAY_CMD_VOICE_TALK",    "PLAY_CMD_SET_CRUISE",       "PLAY_CMD_GET_CRUISE"};

// Declared apart from its definition because GCC takes the attribute only on a declaration; with
// it the compiler checks the arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // One call yields at most 1023 characters: vsnprintf cuts longer text and still ends it with a
  // zero. Where several results are joined, the limit holds for each piece, not for the whole
  // line.
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Text of a fixed-size char field, which may fill its array without a closing zero: strnlen stops
// at N, so a char[4] holding "abcd" gives four characters. In the calls below the temporary string
// lives until the full expression ends, by when Format has copied its characters.
template <size_t N>
std::string F(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

// Copies the bytes instead of casting the pointer, so the payload needs no particular alignment.
// It reads sizeof(T) bytes without a check of its own; the size test in DescribeCommand has to
// come first, and the type read for a command has to agree with WorkCmdPayloadSize.
template <typename T>
T Read(const void* data) {
  T record;
  std::memcpy(static_cast<void*>(&record), data, sizeof(T));
  return record;
}

std::string CameraFields(const REALPLAY_CAMERA_INFO& c) {
  return Format(" video=%u tag=%s code=%s service=%s:%d https=%d domain=%s extra=%s", c.videoWnd,
                F(c.decoderTag).c_str(), F(c.indexCode).c_str(), F(c.serviceAddress).c_str(), c.servicePort,
                c.httpsFlag, F(c.domainCode).c_str(), F(c.entryExtra).c_str());
}

std::string CameraFields(const PLAYBACK_CAMERA_INFO& c) {
  return Format(" span=%d-%d location=%s render=%u tag=%s code=%s service=%s:%d https=%d domain=%s type=%d text=%s",
                c.beginTime, c.endTime, F(c.recordLocation).c_str(), c.renderWnd, F(c.decoderTag).c_str(),
                F(c.indexCode).c_str(), F(c.serviceAddress).c_str(), c.servicePort, c.httpsFlag,
                F(c.domainCode).c_str(), c.requestType, F(c.requestText).c_str());
}

// The start and download records.
std::string StartFields(int cmd, const void* d) {
  switch (cmd) {
    case PLAY_CMD_PLAYBACK_START: {
      auto r = Read<PLAYBACK_START_INFO>(d);
      // Formatted in two calls, so the camera fields get a length limit of their own; the type of
      // r.camera picks the CameraFields overload.
      return Format(" key=%d kind=%d result=%u", r.windowKey, r.platformKind, r.resultWnd) + CameraFields(r.camera);
    }
    case PLAY_CMD_REALPLAY_START: {
      auto r = Read<REALPLAY_START_INFO>(d);
      return Format(" key=%d kind=%d result=%u", r.windowKey, r.platformKind, r.resultWnd) + CameraFields(r.camera);
    }
    case PLAY_CMD_DOWNLOAD: {
      auto r = Read<RECORD_DOWNLOAD_INFO>(d);
      return Format(" max=%d folder=%s file=%s rows=%d,%d result=%u kind=%d", r.maxFileSize, F(r.folder).c_str(),
                    F(r.fileName).c_str(), r.rowId, r.partnerRowId, r.resultWnd, r.platformKind) +
             CameraFields(r.camera);
    }
    default: return "";
  }
}

// The commands that steer a playing cell.
std::string CellFields(int cmd, const void* d) {
  switch (cmd) {
    case PLAY_CMD_PLAYBACK_STREAM:
    case PLAY_CMD_PLAYBACK_STOP:
    case PLAY_CMD_INSTANT_SEEK: {
      auto r = Read<PLAY_WND_HANDLE_PARAM>(d);
      return Format(" key=%d value=%u", r.windowKey, r.value);
    }
    case PLAY_CMD_PLAYBACK_SEEK: {
      auto r = Read<PLAYBACK_SEEK_PARAM>(d);
      return Format(" key=%d value=%d mode=%d", r.windowKey, r.value, r.mode);
    }
    case PLAY_CMD_PLAYBACK_PAUSE:
    case PLAY_CMD_INSTANT_PAUSE:
    case PLAY_CMD_PLAYBACK_SPEED: {
      auto r = Read<PLAY_WND_FLAG_PARAM>(d);
      return Format(" key=%d value=%d", r.windowKey, r.flag);
    }
    case PLAY_CMD_SYNC_GROUP: {
      auto r = Read<SYNC_PLAY_GROUP>(d);
      // Every entry is followed by a comma, the last one too: waits of 1, 0 and 1 print as
      // "1,0,1,".
      std::string waits;
      for (int w : r.wait) waits += Format("%d,", w);
      return Format(" active=%d wait=%s", r.active, waits.c_str());
    }
    case PLAY_CMD_LOCAL_FILE: {
      auto r = Read<LOCAL_FILE_PLAY_INFO>(d);
      return Format(" key=%d result=%u video=%u code=%s tag=%s extra=%s path=%s", r.windowKey, r.resultWnd,
                    r.videoWnd, F(r.indexCode).c_str(), F(r.decoderTag).c_str(), F(r.itemExtra).c_str(),
                    F(r.filePath).c_str());
    }
    case PLAY_CMD_REALPLAY_STOP: return Format(" key=%d", Read<REALPLAY_STOP_PARAM>(d).windowKey);
    case PLAY_CMD_INSTANT_PLAYBACK: {
      auto r = Read<INSTANT_PLAYBACK_PARAM>(d);
      return Format(" key=%d start=%d result=%u video=%u", r.windowKey, r.start, r.resultWnd, r.videoWnd);
    }
    case PLAY_CMD_INSTANT_SAVE: {
      auto r = Read<INSTANT_SAVE_PARAM>(d);
      return Format(" key=%d main=%u path=%s", r.windowKey, r.mainWnd, F(r.filePath).c_str());
    }
    default: return "";
  }
}

// Pictures, clips, zoom, PTZ and the rest.
std::string ToolFields(int cmd, const void* d) {
  switch (cmd) {
    case PLAY_CMD_SNAPSHOT: {
      auto r = Read<SNAPSHOT_PARAM>(d);
      // The name is printed as flag and text, "name=1:abc", so the line shows the text even when
      // useFileName is 0.
      return Format(" key=%d format=%d quality=%d folder=%s camera=%s result=%u tag=%s name=%d:%s count=%d every=%d",
                    r.windowKey, r.pictureFormat, r.quality, F(r.folder).c_str(), F(r.cameraName).c_str(),
                    r.resultWindow, F(r.decoderTag).c_str(), r.useFileName, F(r.fileName).c_str(), r.pictureCount,
                    r.interval);
    }
    case PLAY_CMD_CLIP_RECORD: {
      auto r = Read<CLIP_RECORD_PARAM>(d);
      return Format(" key=%d action=%d max=%d folder=%s camera=%s result=%u name=%d:%s", r.windowKey, r.action,
                    r.maxFileSize, F(r.folder).c_str(), F(r.cameraName).c_str(), r.resultWindow, r.useFileName,
                    F(r.fileName).c_str());
    }
    case PLAY_CMD_FRAME_STEP: {
      auto r = Read<FRAME_STEP_PARAM>(d);
      return Format(" key=%d source=%d step=%d second=%u", r.windowKey, r.source, r.step, r.secondVideoWnd);
    }
    case PLAY_CMD_DIGITAL_ZOOM: {
      auto r = Read<DIGITAL_ZOOM_PARAM>(d);
      return Format(" key=%d mode=%d at=%d,%d size=%dx%d", r.windowKey, r.mode, r.x, r.y, r.width, r.height);
    }
    case PLAY_CMD_ZOOM3D: {
      auto r = Read<ZOOM3D_PARAM>(d);
      return Format(" key=%d mode=%d from=%d,%d to=%d,%d", r.windowKey, r.mode, r.x1, r.y1, r.x2, r.y2);
    }
    default: return "";
  }
}

std::string OtherFields(int cmd, const void* d) {
  switch (cmd) {
    case PLAY_CMD_PTZ: {
      auto r = Read<PTZ_CTRL_PARAM>(d);
      return Format(" key=%d command=%d action=%d param=%d speed=%d camera=%s", r.windowKey, r.info.command,
                    r.info.action, r.info.param, r.info.speed, F(r.info.cameraName).c_str());
    }
    case PLAY_CMD_VIDEO_PARAM: {
      auto r = Read<VIDEO_PARAM>(d);
      return Format(" key=%d mask=%d brightness=%d contrast=%d saturation=%d", r.windowKey, r.param.effectMask,
                    r.param.brightness, r.param.contrast, r.param.saturation);
    }
    case WORK_CMD_TIME_CORRECT: {
      auto r = Read<TIME_CORRECT_PARAM>(d);
      return Format(" key=%d enable=%d time=%d position=%d", r.windowKey, r.enable, r.correctedTime, r.position);
    }
    case PLAY_CMD_SWAP_WND: {
      // Two 16-bit numbers packed in one: 0x00020001 gives first=1 second=2. The mask after the
      // shift drops the copies of the sign bit, so a high half of 0xFFFF prints as 65535 and not
      // as -1.
      auto v = Read<int32_t>(d);
      return Format(" first=%d second=%d", v & 0xFFFF, (v >> 16) & 0xFFFF);
    }
    case PLAY_CMD_DOWNLOAD_CTRL:
    case WORK_CMD_DEBUG_MODE:
    // The payload of these commands is read as a bare 32-bit number, with no window key.
    case WORK_CMD_CAPTURE: return Format(" value=%d", Read<int32_t>(d));
    case PLAY_CMD_ADD_IMPACT: {
      auto r = Read<CELL_IMPACT_PARAM>(d);
      return Format(" key=%d main=%u code=%s", r.windowKey, r.mainWnd, F(r.indexCode).c_str());
    }
    case PLAY_CMD_VOICE_TALK: {
      auto r = Read<VOICE_TALK_PARAM>(d);
      return Format(" key=%d main=%u action=%d camera=%s sub=%s voice=%d folder=%s", r.windowKey, r.mainWnd, r.action,
                    F(r.cameraName).c_str(), F(r.entrySubCode).c_str(), r.voiceSetting, F(r.recordFolder).c_str());
    }
    case PLAY_CMD_SET_CRUISE: {
      auto r = Read<CRUISE_PATH_INFO>(d);
      return Format(" key=%d route=%d points=%d", r.windowKey, r.routeNumber, r.pointCount);
    }
    case PLAY_CMD_GET_CRUISE: {
      auto r = Read<CRUISE_QUERY_PARAM>(d);
      return Format(" key=%d route=%d code=%s", r.windowKey, r.routeNumber, F(r.indexCode).c_str());
    }
    default: return "";
  }
}

}  // namespace

std::string DescribeCommand(int cmd, const void* data, int size) {
  // Negative for a number that is no command, else the exact payload size, which may be 0.
  const int expected = WorkCmdPayloadSize(cmd);
  // Both bounds are tested before the table is indexed, as the number comes from the caller and
  // may be negative or past the last name.
  const char* name = cmd >= 0 && cmd < static_cast<int>(sizeof kNames / sizeof kNames[0]) ? kNames[cmd] : "";
  std::string line = Format("Cmd %d %s (%d bytes)", cmd, *name ? name : "unknown", size);
  // Must stay ahead of the field functions: a shorter payload would make Read run past its end.
  // The line still tells which of the two mismatches it was.
  if (expected < 0 || size != expected) return line + (expected < 0 ? " not a command" : " wrong size");
  if (size == 0 || data == nullptr) return line;
  // A command number is handled in at most one of the four functions, so at most one piece is not
  // empty. A number added to two of them would have its fields logged twice.
  return line + StartFields(cmd, data) + CellFields(cmd, data) + ToolFields(cmd, data) + OtherFields(cmd, data);
}
