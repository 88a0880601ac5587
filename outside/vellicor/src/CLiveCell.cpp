#include "CLiveCell.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "WorkerResults.h"
#include "codepage/codepage.h"
#include "common/PlayErrorMsg.h"
#include "protocol/WorkResultMsg.h"
#include "mirrel/mirrel.h"
#include "plugin/CallbackUserTable.h"

#define CELL_LOG(level, where, fmt, ...) \
  mirrel_write(level, "Vellicor", "<%d>\t<%s>," fmt, __LINE__, where __VA_OPT__(, ) __VA_ARGS__)

using CellTable = CallbackUserTable<CLiveCell>;

namespace {

constexpr int kNoPlugin = 10004;
constexpr int kStreamLost = 12006;
constexpr int kPlayerFailed = 12000;
// A live picture is never more than a second older than the newest the
// stream brought: once decoding falls half a second behind, it drops to the
// newest key frame (the rest of the second is for the decoding and drawing
// of a picture on a busy machine).
constexpr uint32_t kLiveDelayLimitMs = 500;

}  // namespace

CLiveCell::CLiveCell(int key, CPluginSet& plugins) : m_key(key), m_plugins(plugins), m_handle(CellTable::Add(this)) {
  // Pictures are decoded on the player's thread, which must not wait: the cell tells the window.
  m_video.SetPictureSizeHandler([this](int width, int height) {
    Post([width, height](CLiveCell& cell) { cell.OnPictureSize(width, height); });
  });
  m_video.SetFirstPictureHandler([this](const CCellVideo::FirstPicture& first) {
    Post([first](CLiveCell& cell) { cell.LogFirstPicture(first); });
  });
  m_video.SetDropHandler([this](int pictures, int behindMs) {
    CELL_LOG(4, "CLiveCell::OnDropped", "Cell %d: decoding fell %d ms behind the stream, %d pictures dropped",
             m_key.load(), behindMs, pictures);
  });
  // A clip that reached its size limit ends as if the user had stopped it.
  m_video.SetClipFullHandler([this] { Post([](CLiveCell& cell) { cell.EndClip(cell.m_clipResultWnd); }); });
}

CLiveCell::~CLiveCell() {
  Post([](CLiveCell& cell) { cell.Stop(); });
  // The thread member ends first; the table entry goes before the rest.
  CellTable::Remove(m_handle);
}

void CLiveCell::Post(std::function<void(CLiveCell&)> fn) {
  m_thread.Post([this, fn = std::move(fn)] { fn(*this); });
}

void CLiveCell::MsgCallBack(int msg, int param, const char* data, int user) {
  CellTable::With(user, [&](CLiveCell& cell) { cell.OnMessage(msg, param, data); });
}

void CLiveCell::DataCallBack(int type, const void* data, int len, int user) {
  CellTable::With(user, [&](CLiveCell& cell) {
    if (type == PLUGIN_DATA_MEDIA) cell.m_video.Input(data, len);
    if (type == PLUGIN_DATA_NOTICE) cell.OnStreamLost();
  });
}

// The records of 1014 and 1015 go on to the client as they are.
void CLiveCell::OnMessage(int msg, int param, const char* data) {
  // Which plug-in asks for the stream: the cell keeps it as its cascade level.
  if (msg == PLUGIN_MSG_REALPLAY_REQUEST) {
    PostMessageA(m_resultWnd, WM_PLAY_CELL_FLAG, static_cast<WPARAM>(Key()), param);
    return;
  }
  if (data == nullptr) return;
  if (msg == PLUGIN_MSG_PTZ_RESULT) {
    ++m_ptzResults;
    SendCopyData(m_resultWnd, COPYDATA_PTZ_RESULT, data, sizeof(PTZ_RESULT_INFO));
  } else if (msg == PLUGIN_MSG_CRUISE_RESULT) {
    ++m_ptzResults;
    SendCopyData(m_resultWnd, COPYDATA_CRUISE_RESULT, data, sizeof(CRUISE_RESULT_INFO));
  }
}

// The plug-in's thread: the cell's own thread ends the drawing, so the video
// window paints the reason over the last picture instead of keeping it.
void CLiveCell::OnStreamLost() {
  if (m_lost.exchange(true)) return;
  Post([](CLiveCell& cell) {
    // A start made since then has a stream of its own.
    if (!cell.m_lost) return;
    const int key = cell.m_key;
    CELL_LOG(5, "CLiveCell::OnStreamLost", "Cell %d: stream lost", key);
    cell.EndDrawing();
    PostMessageA(cell.m_resultWnd, WM_PLAY_START_RESULT, static_cast<WPARAM>(key), kStreamLost);
  });
}

void CLiveCell::OnPictureSize(int width, int height) {
  if (!m_video.IsOpen()) return;
  TellDrawing(m_videoWnd, m_drawing, true);
  PostMessageA(m_videoWnd, WM_VIDEO_SIZE, static_cast<WPARAM>(width), height);
}

void CLiveCell::EndDrawing() {
  m_video.Close();
  TellDrawing(m_videoWnd, m_drawing, false);
}

// Where the time to a cell's first picture went, each step from the start
// asked for; the start's own time on the system's monotonic clock.
void CLiveCell::LogFirstPicture(const CCellVideo::FirstPicture& first) {
  using std::chrono::milliseconds;
  const auto since = [&](std::chrono::steady_clock::time_point at) -> long long {
    return at == std::chrono::steady_clock::time_point{}
               ? -1
               : std::chrono::duration_cast<milliseconds>(at - first.begun).count();
  };
  const long long begun = std::chrono::duration_cast<milliseconds>(first.begun.time_since_epoch()).count();
  // The plug-in's start returns once its stream plays; a later start has a time of its own.
  const auto streamed = first.begun == m_begun ? m_streamed : std::chrono::steady_clock::time_point{};
  CELL_LOG(3, "CLiveCell::LogFirstPicture",
           "Cell %d first picture, start at %lld ms: stream started %lld ms, first data %lld ms, key frame %lld ms, "
           "decoded %lld ms, drawn %lld ms",
           Key(), begun, since(streamed), since(first.data), since(first.keyFrame), since(first.decoded),
           since(first.drawn));
}

void CLiveCell::Start(const REALPLAY_START_INFO& info, HWND debugWnd) {
  const auto begun = std::chrono::steady_clock::now();
  Release();
  EndDrawing();
  m_videoWnd = info.camera.videoWnd;
  m_resultWnd = info.resultWnd;
  m_indexCode.assign(info.camera.indexCode, strnlen(info.camera.indexCode, sizeof info.camera.indexCode));
  m_lost = false;
  REALPLAY_CAMERA_INFO camera = info.camera;
  int result = kPlayerFailed;
  if (m_video.Open(camera.videoWnd, kLiveDelayLimitMs, begun)) {
    result = StartOn(m_plugins.For(info.platformKind), camera, debugWnd);
    if (result == PLUGIN_ERR_CASCADE) {
      // The camera lies behind a cascade gateway: the record now carries it.
      Release();
      CPluginHost& cascade = m_plugins.For(CPluginSet::kCascade);
      result = cascade.Ready() ? StartOn(cascade, camera, debugWnd) : kNoPlugin;
    }
  }
  const int key = m_key;
  CELL_LOG(3, "CLiveCell::Start", "Cell %d camera %s started: %d", key, m_indexCode.c_str(), result);
  if (result != 0) EndDrawing();
  m_begun = begun;
  m_streamed = result == 0 ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  PostMessageA(m_resultWnd, WM_PLAY_START_RESULT, static_cast<WPARAM>(key), result);
}

int CLiveCell::StartOn(CPluginHost& host, REALPLAY_CAMERA_INFO& camera, HWND debugWnd) {
  m_object = host.Create();
  if (m_object == nullptr) return kNoPlugin;
  m_host = &host;
  m_object->Fun_SetMsgCallBack(MsgCallBack, m_handle);
  m_object->Fun_SetDataCallBack(DataCallBack, m_handle);
  m_object->Fun_SetPlayTimeCallBack(nullptr);
  m_object->Fun_SetDebugWnd(debugWnd);
  return m_object->Fun_PlayReal_StartPlay(&camera);
}

void CLiveCell::Release() {
  if (m_object != nullptr) {
    m_object->Fun_PlayReal_StopPlay();
    m_host->Destroy(m_object);
  }
  m_object = nullptr;
  m_host = nullptr;
}

void CLiveCell::Stop() {
  if (m_clipping) EndClip(m_clipResultWnd);
  m_instant.Stop();
  const bool played = m_object != nullptr;
  Release();
  EndDrawing();
  // The grid repaints the cell the worker no longer draws.
  if (played) PostMessageA(m_resultWnd, WM_PLAY_CELL_REDRAW, static_cast<WPARAM>(Key()), 0);
}

void CLiveCell::SetClip(int32_t begin, const SNAP_FILE_INFO& file, HWND resultWnd) {
  m_clipping = true;
  m_clipResultWnd = resultWnd;
  m_clipBegin = begin;
  m_clipFile = file;
}

void CLiveCell::EndClip(HWND resultWnd) {
  if (!m_clipping) return;
  m_clipping = false;
  const bool written = m_video.StopClip();
  if (!written || resultWnd == 0) return;
  SNAP_FILE_INFO file = m_clipFile;
  file.beginTime = m_clipBegin;
  file.endTime = static_cast<int32_t>(std::time(nullptr));
  codepage::CopyField(file.camera, m_indexCode);
  SendCopyData(resultWnd, PLAY_COPYDATA_SNAPFILE, &file, sizeof file);
}

void CLiveCell::ReportPtzFailure(int command, int result) {
  PTZ_RESULT_INFO info;
  info.value0 = -1;
  info.path = result;
  info.command = command;
  std::string text;
  GetPlayErrorMsg(result, text);
  codepage::CopyField(info.text, text);
  SendCopyData(m_resultWnd, COPYDATA_PTZ_RESULT, &info, sizeof info);
}

template <typename F>
int CLiveCell::CallUnreported(F slot, bool& reported) {
  const int before = m_ptzResults;
  const int result = m_object != nullptr ? slot(*m_object) : PLUGIN_ERR_STATE;
  reported = m_ptzResults != before;
  return result;
}

void CLiveCell::Ptz(const PTZ_CMD_INFO& cmd) {
  PTZ_CMD_INFO copy = cmd;
  bool reported = false;
  const int result = CallUnreported([&](CClient_Interface& o) { return o.Fun_PtzCtrl(&copy); }, reported);
  if (result != 0 && !reported) ReportPtzFailure(cmd.command, result);
}

void CLiveCell::Zoom3D(const ZOOM3D_RECT& rect) {
  ZOOM3D_RECT copy = rect;
  bool reported = false;
  const int result = CallUnreported([&](CClient_Interface& o) { return o.Fun_3DZoom(&copy); }, reported);
  if (result != 0 && !reported) ReportPtzFailure(99, result);
}

void CLiveCell::GetCruise(const CRUISE_QUERY_PARAM& query) {
  CRUISE_QUERY_PARAM copy = query;
  bool reported = false;
  const int result = CallUnreported([&](CClient_Interface& o) { return o.Fun_GetCruise(&copy); }, reported);
  if (result == 0 || reported) return;
  CRUISE_RESULT_INFO info;
  info.pointCount = -1;
  std::string text;
  GetPlayErrorMsg(result, text);
  codepage::CopyField(info.text, text);
  SendCopyData(m_resultWnd, COPYDATA_CRUISE_RESULT, &info, sizeof info);
}

// The client does not answer a cruise write; a failed one reaches it as a
// cruise result with a negative count and the reason, which it shows.
void CLiveCell::SetCruise(const CRUISE_PATH_INFO& path) {
  CRUISE_PATH_INFO copy = path;
  const int result = m_object != nullptr ? m_object->Fun_SetCruise(&copy) : PLUGIN_ERR_STATE;
  if (result == 0) return;
  CRUISE_RESULT_INFO info;
  info.pointCount = -1;
  char text[256];
  std::snprintf(text, sizeof text, codepage::Utf8ToGbk("设置巡航路径失败, error[%d]").c_str(), result);
  codepage::CopyField(info.text, text);
  SendCopyData(m_resultWnd, COPYDATA_CRUISE_RESULT, &info, sizeof info);
}

void CLiveCell::InstantPlayback(const INSTANT_PLAYBACK_PARAM& param) {
  if (param.start != 1) {
    m_instant.Stop();
    return;
  }
  if (!m_instant.Start(param.videoWnd, m_video.RecentStream())) {
    CELL_LOG(5, "CLiveCell::InstantPlayback", "Cell %d: nothing to play again", Key());
    return;
  }
  m_instantResultWnd = param.resultWnd;
  PostMessageA(m_instantResultWnd, WM_INSTANT_PLAYBACK_PROGRESS, static_cast<WPARAM>(param.windowKey),
               static_cast<LPARAM>(MAKELONG(0, m_instant.Seconds())));
}

void CLiveCell::InstantSave(const std::string& path, const SNAP_FILE_INFO& file, HWND reportWnd) {
  if (!m_instant.Save(path)) {
    CELL_LOG(5, "CLiveCell::InstantSave", "Cell %d: instant playback not saved to %s", Key(), path.c_str());
    return;
  }
  SNAP_FILE_INFO info = file;
  info.endTime = static_cast<int32_t>(std::time(nullptr));
  info.beginTime = info.endTime - m_instant.Seconds();
  codepage::CopyField(info.camera, m_indexCode);
  SendCopyData(reportWnd, PLAY_COPYDATA_SNAPFILE, &info, sizeof info);
}

void CLiveCell::InstantSeek(int second) {
  if (!m_instant.IsPlaying() || !m_instant.Seek(second)) return;
  const int total = m_instant.Seconds();
  PostMessageA(m_instantResultWnd, WM_INSTANT_PLAYBACK_PROGRESS, static_cast<WPARAM>(Key()),
               static_cast<LPARAM>(MAKELONG(std::min(second, total), total)));
}

void CLiveCell::SetDebugWnd(HWND wnd) {
  if (m_object != nullptr) m_object->Fun_SetDebugWnd(wnd);
}
