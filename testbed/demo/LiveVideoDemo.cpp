// Live video: the client's worker manager starts the worker, the worker loads
// the video-management plug-in, which asks the testbed's service for the
// camera's stream and plays it from the testbed's media server; the worker
// decodes it and draws it into a window of this program (shown on the
// screen when DISPLAY is set), and saves a snapshot of it.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "DemoRunner.h"
#include "DemoSections.h"
#include "DemoTempFolder.h"
#include "DemoWorker.h"
#include "codepage/codepage.h"
#include "common/AdmitMessages.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/SnapshotParam.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "testbed/LivePlatform.h"
#include "winapi/Canvas.h"
#include "winapi/windows.h"

namespace fs = std::filesystem;

namespace {

const char kVideoClass[] = "KavrelDemoVideo";
constexpr int kCellKey = 200;  // live cell 0
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr DWORD kStartWaitMs = 30000;

// What the worker told the video window.
struct VideoState {
  int drawing = -1;
  int width = 0;
  int height = 0;
};
VideoState* g_video = nullptr;

LRESULT VideoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_video != nullptr && msg == WM_VIDEO_SIZE) {
    g_video->width = static_cast<int>(wParam);
    g_video->height = static_cast<int>(lParam);
    return 0;
  }
  if (msg == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (g_video != nullptr && data->dwData == PLAY_COPYDATA_CELLSTATE && data->cbData >= 4) {
      std::memcpy(&g_video->drawing, data->lpData, 4);
    }
    return TRUE;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The worker's folder rule: it writes snapshots only into the client's configured folders.
void WriteClientConfig(const fs::path& programFolder, const fs::path& pictures) {
  std::ofstream(programFolder / "KavrelConfig.xml") << "<KavrelConfig><SnapConfig><PicPath>" << pictures.string()
                                                    << "/</PicPath><RecPath>" << pictures.string()
                                                    << "/</RecPath></SnapConfig></KavrelConfig>";
}

void PlayLive(DemoOutput& out, DemoWorkerClient& client, HWND video, testbed::LivePlatform& bed, VideoState& state) {
  CWorkProcessMgr* mgr = CWorkProcessMgr::GetInstance();
  REALPLAY_START_INFO live;
  live.windowKey = kCellKey;
  live.resultWnd = client.Wnd();
  live.camera.videoWnd = video;
  codepage::CopyField(live.camera.indexCode, "cam-1");
  codepage::CopyField(live.camera.serviceAddress, "127.0.0.1");
  live.camera.servicePort = bed.service.Port();
  codepage::CopyField(live.camera.domainCode, "5");
  DemoExpect(mgr->SendCmd(kDemoPlayWorker, PLAY_CMD_REALPLAY_START, &live, sizeof live) == 1,
             "the live start was not sent");
  DemoExpect(client.PumpUntil([&] { return !client.Log().results.empty(); }, kStartWaitMs), "no live start result");
  const long result = static_cast<long>(client.Log().results[0].second);
  out.Line("   live start of cam-1 from the media server: result %ld (0 = playing)", result);
  DemoExpect(result == 0, "the live start failed");
  DemoExpect(client.PumpUntil([&] { return state.drawing == 1 && state.width > 0; }, kStartWaitMs),
             "the worker did not draw");
  out.Line("   the worker draws into the window: picture %d x %d", state.width, state.height);

  // Two pictures a second apart: the test pattern's clock moves.
  for (int i = 1; i <= 2; ++i) {
    client.PumpUntil([] { return false; }, 1000);
    const fs::path png = out.Folder() / ("live_video_" + std::to_string(i) + ".png");
    DemoExpect(SaveWindowPng(video, png.c_str()) != FALSE, "the window was not saved");
    out.NoteFile(png.string(), "the live window as the worker drew it");
  }

  SNAPSHOT_PARAM snap;
  snap.windowKey = kCellKey;
  snap.resultWindow = client.Wnd();
  codepage::CopyField(snap.folder, out.Folder().string() + "/");
  codepage::CopyField(snap.cameraName, codepage::Utf8ToGbk("东门入口"));
  snap.useFileName = 1;
  codepage::CopyField(snap.fileName, "live_snapshot.jpg");
  DemoExpect(mgr->SendCmd(kDemoPlayWorker, PLAY_CMD_SNAPSHOT, &snap, sizeof snap) == 1, "the snapshot was not sent");
  DemoExpect(client.PumpUntil([&] { return !client.Log().snapshots.empty(); }, kStartWaitMs), "no snapshot record");
  const SNAP_FILE_INFO& file = client.Log().snapshots[0];
  out.NoteFile((fs::path(file.folder) / file.fileName).string(), "the worker's snapshot of the live stream");

  // With a display, the window stays up a few seconds for a person to watch.
  if (std::getenv("DISPLAY") != nullptr) client.PumpUntil([] { return false; }, 4000);

  const int teardowns = bed.media.TeardownCount();
  REALPLAY_STOP_PARAM stop{kCellKey};
  DemoExpect(mgr->SendCmd(kDemoPlayWorker, PLAY_CMD_REALPLAY_STOP, &stop, sizeof stop) == 1, "the stop was not sent");
  DemoExpect(bed.media.WaitTeardowns(teardowns + 1, std::chrono::seconds(20)), "the media server saw no TEARDOWN");
  out.Line("   stopped: the media server saw the session's TEARDOWN");
}

}  // namespace

void ShowLiveVideo(DemoOutput& out) {
  DemoTempFolder scratch;
  MakeDemoProgramFolder(scratch.Path());
  WriteClientConfig(scratch.Path(), out.Folder());
  testbed::LivePlatform bed;
  bed.Answer(testbed::LIVE_CAMERA{});

  WNDCLASSA wc{};
  wc.lpfnWndProc = VideoProc;
  wc.lpszClassName = kVideoClass;
  RegisterClassA(&wc);
  VideoState state;
  g_video = &state;
  HWND video = CreateWindowExA(0, kVideoClass, "Kavrel demo: live view", WS_POPUP | WS_VISIBLE, 40, 40, kWidth,
                               kHeight, 0, 0, 0, nullptr);
  DemoExpect(video != 0, "no video window");
  // The worker reports the picture size to the window it draws into.
  AdmitMessages(video, {WM_VIDEO_SIZE});
  std::string failure;
  {
    DemoWorkerClient client;
    try {
      client.Start(scratch.Path().string() + "/");
      PlayLive(out, client, video, bed, state);
      client.Quit(out);
    } catch (const std::exception& e) {
      failure = e.what();
      client.Quit(out, false);
    }
  }
  g_video = nullptr;
  DestroyWindow(video);
  UnregisterClassA(kVideoClass, 0);
  DemoExpect(failure.empty(), failure);
}
