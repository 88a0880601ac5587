/*
 * Turns client commands into calls on the live view or into answers to the windows the records
 * name. OnRecvCmd checks the payload size, then Dispatch offers the command to m_live, and what
 * that declines reaches the switch. The handlers there pass work to m_live or answer from m_cells,
 * m_clipBegin and m_cruises, which earlier commands filled. Paths for new files go through
 * WritableFolder, so SetProgramPath has to run before such commands for the configured folders to
 * be known.
 */
#include "CVellicorWorker.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "CommandLog.h"
#include "FileClaim.h"
#include "WorkerResults.h"
#include "SnapFolderRule.h"
#include "TestPicture.h"
#include "codepage/codepage.h"
#include "protocol/ClipRecordParam.h"
#include "protocol/PlayCtrlParams.h"
#include "common/PlayErrorMsg.h"
#include "protocol/PlaybackStartInfo.h"
#include "protocol/PtzCtrlParam.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/SnapshotParam.h"
#include "protocol/VoiceTalkParam.h"
#include "protocol/WorkCmd.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "mirrel/mirrel.h"

#define WORKER_LOG(level, where, fmt, ...) \
  mirrel_write(level, "Vellicor", "<%d>\t<%s>," fmt, __LINE__, where __VA_OPT__(, ) __VA_ARGS__)

namespace fs = std::filesystem;
using codepage::CopyField;

namespace {

// A text field read within its width.
template <size_t N>
std::string Field(const char (&text)[N]) {
  // The text may fill all N bytes without a terminator; strnlen stops at N, so the read stays
  // inside the field.
  return std::string(text, strnlen(text, N));
}

int32_t Now() { return static_cast<int32_t>(std::time(nullptr)); }

std::string Stamp() {
  char text[32];
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // Fourteen digits of local time. Two stamps taken within one second are equal, so a name built
  // from one is not unique by itself.
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  return text;
}

// A file name field names a file: anything up to its last separator is dropped.
std::string BaseName(const std::string& name) {
  // Both kinds of separator count: "a\b/c.jpg" gives "c.jpg". A name that ends in a separator
  // gives an empty string, which OnSnapshot and ClipFile take as no name given.
  const size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// A camera's name as the first part of a file name made for it: a separator
// in it would reach out of the folder, so it becomes "_".
std::string NamePart(std::string camera) {
  for (char& c : camera) {
    if (c == '/') c = '_';
  }
  return camera;
}

// A folder accepted as asked is reported as the command wrote it.
std::string ReportedFolder(const std::string& asked, const std::string& used) {
  // The asked folder is compared in its normal form, so a mere difference in spelling still counts
  // as accepted; a folder the rule replaced is reported as the one really used.
  return NormalFolder(asked) == used ? asked : used;
}

}  // namespace

CVellicorWorker::CVellicorWorker(const VELLICOR_SETTINGS& settings) : m_settings(settings) {
  // Decided once: a config change handled in Dispatch replaces m_settings but neither creates nor
  // drops m_live.
  if (!settings.testPicture) m_live = std::make_unique<CLiveView>();
}

CVellicorWorker::~CVellicorWorker() { EndPlaying(); }

// The destructor calls this too, so it can run twice; the second reset finds m_live empty and does
// nothing. Stop runs while m_live still exists.
void CVellicorWorker::EndPlaying() {
  Stop();
  m_live.reset();
}

void CVellicorWorker::SetProgramPath(const std::string& programPath) {
  m_programPath = programPath;
  // Read again on a config change, which is why the path is kept as well.
  m_folders = ReadSnapFolders(programPath);
}

std::string CVellicorWorker::WritableFolder(const std::string& asked, const std::string& configured) const {
  // Callers append the file name directly to the result, so it has to end with a separator.
  const std::string folder = AllowedFolder(asked, configured);
  if (folder != NormalFolder(asked)) {
    WORKER_LOG(3, "CVellicorWorker::WritableFolder", "Folder %s is not the configured %s, %s used", asked.c_str(),
               configured.c_str(), folder.c_str());
  }
  return folder;
}

int CVellicorWorker::OnRecvCmd(int cmd, const void* data, int size, void*) {
  // Logged first, so commands dropped by the stall setting or the size check still show up in the
  // log.
  WORKER_LOG(3, "CVellicorWorker::OnRecvCmd", "%s", DescribeCommand(cmd, data, size).c_str());
  // Blocks this call, looking every 20 ms, and then drops the command unanswered. With no client
  // window set the loop ends at once.
  if (m_settings.stall) {
    while (IsWindow(m_hClientWnd)) Sleep(20);
    return 0;
  }
  // Dispatch hands on the bare pointer without a size, so this exact match is what guarantees that
  // ReadRecord finds a whole record. A payload that is too long is refused as well.
  if (WorkCmdPayloadSize(cmd) != size) {
    WORKER_LOG(5, "CVellicorWorker::OnRecvCmd", "Cmd %d with %d bytes ignored, %d expected", cmd, size,
               WorkCmdPayloadSize(cmd));
    return 0;
  }
  Dispatch(cmd, data);
  return 0;
}

void CVellicorWorker::Dispatch(int cmd, const void* data) {
  // An error code setting answers starts without playing.
  const bool errorSetting =
      m_settings.errorCode != 0 && (cmd == PLAY_CMD_REALPLAY_START || cmd == PLAY_CMD_PLAYBACK_START);
  // A true result means the live view took the command. With an error code of 5, say, a live start
  // skips it and is answered with 5 below, while a snapshot is still offered to it first.
  if (m_live != nullptr && !errorSetting && m_live->Dispatch(cmd, data)) return;
  switch (cmd) {
    case PLAY_CMD_REALPLAY_START: return OnRealPlayStart(ReadRecord<REALPLAY_START_INFO>(data));
    case PLAY_CMD_REALPLAY_STOP: return OnRealPlayStop(ReadRecord<REALPLAY_STOP_PARAM>(data));
    case PLAY_CMD_PLAYBACK_START: return OnPlaybackStart(ReadRecord<PLAYBACK_START_INFO>(data));
    case PLAY_CMD_PLAYBACK_STOP: {
      const auto param = ReadRecord<PLAY_WND_HANDLE_PARAM>(data);
      // Live and playback cells share m_cells, so the live stop removes either kind, or all of
      // them for PLAY_WND_KEY_ALL. With another value the cell stays known and later results still
      // find its window.
      if (param.value == 1) OnRealPlayStop(REALPLAY_STOP_PARAM{param.windowKey});
      return;
    }
    case PLAY_CMD_DOWNLOAD: return OnDownload(ReadRecord<RECORD_DOWNLOAD_INFO>(data));
    case PLAY_CMD_DOWNLOAD_CTRL:
      if (m_live != nullptr) m_live->EndDownload(ReadRecord<int32_t>(data));
      return;
    case PLAY_CMD_INSTANT_PLAYBACK: return OnInstantPlayback(ReadRecord<INSTANT_PLAYBACK_PARAM>(data));
    case PLAY_CMD_INSTANT_SAVE: return OnInstantSave(ReadRecord<INSTANT_SAVE_PARAM>(data));
    case PLAY_CMD_SNAPSHOT: return OnSnapshot(ReadRecord<SNAPSHOT_PARAM>(data));
    case PLAY_CMD_CLIP_RECORD: return OnClipRecord(ReadRecord<CLIP_RECORD_PARAM>(data));
    case PLAY_CMD_PTZ: return OnPtz(ReadRecord<PTZ_CTRL_PARAM>(data));
    case PLAY_CMD_ADD_IMPACT: return OnImpact(ReadRecord<CELL_IMPACT_PARAM>(data));
    case PLAY_CMD_VOICE_TALK: return OnVoiceTalk(ReadRecord<VOICE_TALK_PARAM>(data));
    case PLAY_CMD_SET_CRUISE: return OnSetCruise(ReadRecord<CRUISE_PATH_INFO>(data));
    case PLAY_CMD_GET_CRUISE: return OnGetCruise(ReadRecord<CRUISE_QUERY_PARAM>(data));
    case WORK_CMD_CONFIG_CHANGED:
      m_settings = ReadVellicorSettings();
      m_folders = ReadSnapFolders(m_programPath);
      return;
    default: return;  // logged above; nothing to answer
  }
}

void CVellicorWorker::ShowCell(int key, const PLAY_CELL& cell, const std::string& caption) {
  // Stored even when nothing gets drawn, because later answers look up the result window and
  // camera here. A second start with the same key replaces the entry.
  m_cells[key] = cell;
  if (m_settings.errorCode == 0 && cell.videoWnd != 0 && !DrawTestPicture(cell.videoWnd, caption)) {
    WORKER_LOG(3, "CVellicorWorker::ShowCell", "Cell %d: window %u cannot be drawn from here", key, cell.videoWnd);
  }
}

void CVellicorWorker::OnRealPlayStart(const REALPLAY_START_INFO& info) {
  PLAY_CELL cell{info.resultWnd, info.camera.videoWnd, Field(info.camera.indexCode)};
  ShowCell(info.windowKey, cell, Field(info.camera.indexCode) + " " + Stamp());
  // The setting's code is the result, 0 for success. Unlike a failed playback start, a failed live
  // start leaves its cell in m_cells.
  PostMessageA(info.resultWnd, WM_PLAY_START_RESULT, static_cast<WPARAM>(info.windowKey), m_settings.errorCode);
}

void CVellicorWorker::OnRealPlayStop(const REALPLAY_STOP_PARAM& param) {
  if (param.windowKey == PLAY_WND_KEY_ALL) {
    m_cells.clear();
  } else {
    m_cells.erase(param.windowKey);
  }
}

void CVellicorWorker::OnPlaybackStart(const PLAYBACK_START_INFO& info) {
  const int key = info.windowKey;
  const HWND result = info.resultWnd;
  // The error goes out as the query's result and ends the start: no segment follows and no cell is
  // recorded.
  if (m_settings.errorCode != 0) {
    PostMessageA(result, WM_PLAY_RECORD_QUERY_RESULT, static_cast<WPARAM>(key), m_settings.errorCode);
    return;
  }
  // The query result is issued before its segment, the order playback cells keep too; the start
  // result follows once the cell is recorded.
  PostMessageA(result, WM_PLAY_RECORD_QUERY_RESULT, static_cast<WPARAM>(key), 1);
  // The whole span counts as one recording.
  RECORD_SEGMENT_INFO segment{key, info.camera.beginTime, info.camera.endTime, 0};
  SendCopyData(result, PLAY_COPYDATA_SEGMENT, &segment, sizeof segment);
  ShowCell(key, PLAY_CELL{result, info.camera.renderWnd, Field(info.camera.indexCode)},
           Field(info.camera.indexCode) + " " + Stamp());
  PostMessageA(result, WM_PLAY_START_RESULT, static_cast<WPARAM>(key), 0);
  PostMessageA(result, WM_PLAYBACK_ACTIVE_TYPE, static_cast<WPARAM>(key), 0);
  // This message carries the key less 100, unlike the ones above: key 103 goes out as 3.
  PostMessageA(result, WM_PLAYBACK_TIME, static_cast<WPARAM>(key - 100), info.camera.beginTime);
}

// The file goes where clips may go, under the name asked for.
void CVellicorWorker::OnDownload(const RECORD_DOWNLOAD_INFO& info) {
  if (m_live == nullptr) return;
  const std::string folder = WritableFolder(Field(info.folder), m_folders.record);
  std::error_code ec;
  // With an error_code the call does not throw on failure, and a folder that already exists is no
  // error.
  fs::create_directories(folder, ec);
  m_live->Download(info, folder + BaseName(Field(info.fileName)));
}

void CVellicorWorker::OnInstantPlayback(const INSTANT_PLAYBACK_PARAM& param) {
  if (param.start != 1) return;
  constexpr WORD kInstantSeconds = 30;
  // The low word is 0 and the high word 30, so the value sent is 30 * 65536 = 1966080.
  PostMessageA(param.resultWnd, WM_INSTANT_PLAYBACK_PROGRESS, static_cast<WPARAM>(param.windowKey),
               static_cast<LPARAM>(MAKELONG(0, kInstantSeconds)));
}

// The file goes where clips may go; it is reported to the main dialog as a clip.
void CVellicorWorker::OnInstantSave(const INSTANT_SAVE_PARAM& param) {
  if (m_live == nullptr || !m_live->IsLive(param.windowKey)) return;
  const std::string asked = Field(param.filePath);
  const size_t cut = asked.find_last_of("/\\");
  const std::string name = BaseName(asked);
  // No name is made up here, unlike for snapshots and clips: a path ending in a separator drops
  // the request.
  if (name.empty()) return;
  // "clips/a.mp4" splits into "clips" and "a.mp4"; a bare "a.mp4" leaves the folder empty and the
  // choice to the folder rule.
  const std::string askedFolder = cut == std::string::npos ? std::string() : asked.substr(0, cut);
  SNAP_FILE_INFO file;
  const std::string path = PlaceFile(askedFolder, m_folders.record, name, 1, file);
  m_live->InstantSave(param.windowKey, param.mainWnd, path, file);
}

void CVellicorWorker::OnSnapshot(const SNAPSHOT_PARAM& param) {
  const bool bmp = param.pictureFormat == 1;
  std::string name = param.useFileName == 1 ? BaseName(Field(param.fileName)) : std::string();
  // Also reached when the client's name came down to nothing. pictureFormat picks the extension
  // just for names made here; a name the client gave keeps its own.
  if (name.empty()) name = NamePart(Field(param.cameraName)) + "_" + Stamp() + (bmp ? ".bmp" : ".jpg");
  SNAP_FILE_INFO file;
  const std::string path = PlaceFile(Field(param.folder), m_folders.picture, name, 0, file);
  CopyField(file.gatewayTag, Field(param.decoderTag));
  // The record passed on has folder, name, clip flag and tag filled in; its times and camera are
  // set further down for the test picture alone.
  if (m_live != nullptr) {
    // A picture of what the cell shows; a key that plays nothing has none.
    if (!m_live->Snapshot(param, path, file))
      WORKER_LOG(5, "CVellicorWorker::OnSnapshot", "Cell %d plays nothing: no snapshot", param.windowKey);
    return;
  }
  // Another picture of the camera in the same second keeps its file.
  const std::string picture = ClaimFreeFile(path).path;
  if (picture.empty() || !SaveTestPicture(picture, bmp, Field(param.cameraName) + " " + Stamp())) {
    // The claimed file is removed when the picture could not be saved, so a failed snapshot leaves
    // nothing behind under that name.
    if (!picture.empty()) std::remove(picture.c_str());
    WORKER_LOG(5, "CVellicorWorker::OnSnapshot", "Snapshot %s not written", path.c_str());
    return;
  }
  // The claimed name can differ from the one PlaceFile filled in, so it is set again before the
  // client is told.
  CopyField(file.fileName, FileNameOf(picture));
  file.beginTime = file.endTime = Now();
  CopyField(file.camera, IndexCodeOf(param.windowKey));
  SendCopyData(param.resultWindow, PLAY_COPYDATA_SNAPFILE, &file, sizeof file);
}

// Creates the folder but not the file. The returned path uses the folder the rule chose, while
// file.folder may hold the client's own spelling of it.
std::string CVellicorWorker::PlaceFile(const std::string& asked, const std::string& configured,
                                       const std::string& name, int clipFlag, SNAP_FILE_INFO& file) const {
  const std::string folder = WritableFolder(asked, configured);
  std::error_code ec;
  fs::create_directories(folder, ec);
  file.clipFlag = clipFlag;
  CopyField(file.folder, ReportedFolder(asked, folder));
  CopyField(file.fileName, name);
  return folder + name;
}

std::string CVellicorWorker::ClipFile(const CLIP_RECORD_PARAM& param, SNAP_FILE_INFO& file) const {
  std::string name = param.useFileName == 1 ? BaseName(Field(param.fileName)) : std::string();
  // The stamp is taken at the call: a live clip is named at its start, a test clip at its end.
  if (name.empty()) name = NamePart(Field(param.cameraName)) + "_" + Stamp() + ".mp4";
  return PlaceFile(Field(param.folder), m_folders.record, name, 1, file);
}

void CVellicorWorker::OnClipRecord(const CLIP_RECORD_PARAM& param) {
  if (m_live != nullptr) {
    if (!m_live->HasCell(param.windowKey)) {
      WORKER_LOG(5, "CVellicorWorker::OnClipRecord", "Cell %d plays nothing: no clip", param.windowKey);
      return;
    }
    // A clip is named when it starts: the cell's stream goes into it from then on.
    SNAP_FILE_INFO file;
    // Action 0 starts a clip; any other value ends it, and then an empty path and an unfilled
    // record are passed on.
    const std::string path = param.action == 0 ? ClipFile(param, file) : std::string();
    m_live->Clip(param, path, file);
    return;
  }
  if (param.action == 0) {
    // A second start before the end moves the begin time to now.
    m_clipBegin[param.windowKey] = Now();
    return;
  }
  auto begun = m_clipBegin.find(param.windowKey);
  // An end without a start writes no file and sends no report. The entry is erased below, so a
  // repeated end stops here too.
  if (begun == m_clipBegin.end()) return;
  const int32_t begin = begun->second;
  m_clipBegin.erase(begun);
  SNAP_FILE_INFO file;
  // A test-picture cell has no stream: the file only marks the clip.
  std::ofstream(ClipFile(param, file), std::ios::binary) << "test clip\n";
  file.beginTime = begin;
  file.endTime = Now();
  CopyField(file.camera, IndexCodeOf(param.windowKey));
  SendCopyData(param.resultWindow, PLAY_COPYDATA_SNAPFILE, &file, sizeof file);
}

void CVellicorWorker::OnPtz(const PTZ_CTRL_PARAM& param) {
  PTZ_RESULT_INFO result;
  result.value0 = m_settings.errorCode;
  result.command = param.info.command;
  SendCopyData(ResultWndOf(param.windowKey), COPYDATA_PTZ_RESULT, &result, sizeof result);
}

void CVellicorWorker::OnImpact(const CELL_IMPACT_PARAM& param) {
  IMPACT_RESULT_INFO result;
  CopyField(result.indexCode, Field(param.indexCode));
  // With an error code set the answer carries time 0; the code itself is not sent.
  result.screenTime = m_settings.errorCode == 0 ? Now() : 0;
  SendCopyData(param.mainWnd, COPYDATA_IMPACT, &result, sizeof result);
}

void CVellicorWorker::OnVoiceTalk(const VOICE_TALK_PARAM& param) {
  TALK_RESULT_INFO result;
  result.windowKey = param.windowKey;
  result.result = m_settings.errorCode;
  CopyField(result.camera, Field(param.cameraName));
  // The message text is filled in for errors alone; on success the record keeps its initial text.
  if (m_settings.errorCode != 0) {
    std::string text;
    GetPlayErrorMsg(m_settings.errorCode, text);
    CopyField(result.message, text);
  }
  SendCopyData(param.mainWnd, PLAY_COPYDATA_TALK, &result, sizeof result);
}

void CVellicorWorker::OnSetCruise(const CRUISE_PATH_INFO& path) {
  // Stored as received, replacing an earlier path for the same key and route. The point count is
  // not checked until OnGetCruise reads it.
  m_cruises[{path.windowKey, path.routeNumber}] = path;
}

void CVellicorWorker::OnGetCruise(const CRUISE_QUERY_PARAM& query) {
  CRUISE_RESULT_INFO result;
  if (m_settings.errorCode != 0) {
    // An error travels in the count as a negative number, 7 as -7. Stored counts are limited to 0
    // or more below, so the two cannot be confused.
    result.pointCount = -m_settings.errorCode;
  } else {
    auto it = m_cruises.find({query.windowKey, query.routeNumber});
    if (it != m_cruises.end()) {
      const int count = it->second.pointCount;
      // The stored count came from the client. It has to be limited before the copy, which takes
      // its length from it: -2 becomes 0, and anything above CRUISE_POINT_MAX becomes that
      // maximum.
      result.pointCount = count < 0 ? 0 : (count > CRUISE_POINT_MAX ? CRUISE_POINT_MAX : count);
      std::memcpy(result.points, it->second.points, sizeof(PTZ_POINT) * result.pointCount);
    }
  }
  SendCopyData(ResultWndOf(query.windowKey), COPYDATA_CRUISE_RESULT, &result, sizeof result);
}

// Knows the cells recorded by ShowCell, not starts that m_live took in Dispatch. An unknown key
// gives 0, and the lookup adds no entry.
HWND CVellicorWorker::ResultWndOf(int key) const {
  auto it = m_cells.find(key);
  return it == m_cells.end() ? 0 : it->second.resultWnd;
}

// An unknown key gives an empty text, so a file report then goes out without a camera.
std::string CVellicorWorker::IndexCodeOf(int key) const {
  auto it = m_cells.find(key);
  return it == m_cells.end() ? std::string() : it->second.indexCode;
}

