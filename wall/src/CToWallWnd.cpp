// Wall playbacks are named by small handles of the dialog's own table,
// never by an object address, so a handle fits the table's int and a stale
// or forged one finds nothing.
#include "pendrova/CToWallWnd.h"

#include <cstring>
#include <system_error>
#include <thread>

#include "bexmoor/Bexmoor.h"
#include "druvex/Druvex.h"
#include "mirrel/mirrel.h"
#include "pendrova/PendrovaSettings.h"
#include "polvenna/Polvenna.h"
#include "vandrith/Vandrith.h"

namespace {

constexpr const char* kFile = "CToWallWnd.cpp";
constexpr const char* kHeader = "CToWallWnd.h";

// Copies at most keep characters and at most N - 1. The array is zeroed first, so the result is
// terminated even when the text is cut.
template <size_t N>
void CopyCut(char (&to)[N], const char* from, size_t keep) {
  std::memset(to, 0, N);
  std::strncpy(to, from, std::min(keep, N - 1));
}

}  // namespace

CToWallWnd::CToWallWnd() = default;

CToWallWnd::~CToWallWnd() { ClearAll(); }

// Starts from a clean state through ClearAll, copies the caller's nodes, then starts the SDK and
// the client. Nothing points into the caller's list afterwards, so it may be freed. A null list
// leaves no walls but still initialises the client.
void CToWallWnd::InitTvwallList(const tagUITvwallListNode* first) {
  ClearAll();
  for (const tagUITvwallListNode* node = first; node != nullptr; node = node->next) {
    tagUITvwallList wall{};
    char index[256];
    // The node's array need not end in a zero, so a local copy is terminated before it is read as
    // a string.
    std::memcpy(index, node->indexCode, sizeof index);
    index[255] = '\0';
    CopyCut(wall.indexCode, index, 254);
    char name[256];
    std::memcpy(name, node->name, sizeof name);
    name[255] = '\0';
    CopyCut(wall.name, name, 254);
    char address[64];
    std::memcpy(address, node->serverAddress, sizeof address);
    address[63] = '\0';
    CopyCut(wall.serverAddress, address, 62);
    wall.serverPort = node->serverPort;
    walls_.push_back(wall);
  }
  // Nonzero means success here. sdkStarted_ remembers it, so ClearAll calls DRUVEX_Cleanup just
  // for an initialisation that worked.
  if (DRUVEX_Init() != 0) {
    sdkStarted_ = true;
    DRUVEX_SetConnectTime(30000, 0);
  }
  if (client_ == nullptr) client_ = &CTvwallClient::GetInstanse();
  const PendrovaSettings::Http http = PendrovaSettings::ReadHttp();
  client_->Init(walls_, http.timeoutSeconds, http.https);
}

// The order matters. The switch thread uses the client and this object's members, so it is joined
// first. Playbacks use both the SDK and the client, so they are stopped before either is shut
// down. Afterwards client_ is null, and the methods that need it refuse until InitTvwallList runs
// again.
void CToWallWnd::ClearAll() {
  JoinSwitch();
  for (auto& [handle, playback] : playbacks_) {
    playback.object->StopPlayBack();
    playback.object->Fini();
  }
  playbacks_.clear();
  liveHandles_.clear();
  if (sdkStarted_) {
    DRUVEX_Cleanup();
    sdkStarted_ = false;
  }
  if (client_ != nullptr) {
    client_->Fini();
    client_ = nullptr;
  }
  walls_.clear();
}

// Blocks until a running switch has finished. The join must come before the reset, because
// destroying a std::thread that is still joinable terminates the process.
void CToWallWnd::JoinSwitch() {
  if (switch_ != nullptr && switch_->joinable()) switch_->join();
  switch_.reset();
}

int CToWallWnd::StopRealPlay(TVWALL_PARAM_INFO wnd) {
  // wnd is this call's own copy, so the terminator does not touch the caller's record. An empty
  // address or port 0, as GetServerAddr leaves for an unknown wall, is refused below.
  wnd.serverAddress[63] = '\0';
  if (client_ == nullptr || wnd.port == 0 || wnd.serverAddress[0] == '\0') return -1;
  if (client_->StopRealPlayOnWnd(wnd.serverAddress, wnd.port, wnd.wallId, wnd.wallWindowId)) return 0;
  // The caller keeps its record and may try again.
  mirrel_write(5, "tvwall", "<%s [%d] - %s> <\xCD\xA3\xD6\xB9\xCA\xB5\xCA\xB1\xC9\xCF\xC7\xBD\xCA\xA7\xB0\xDC>",
               kFile, __LINE__, "CToWallWnd::StopRealPlay");
  return -1;
}

// A handle must be in both containers, which PB2Wall fills and StopPBToWall empties together. The
// pointer is valid until that entry is erased.
CToWallWnd::Playback* CToWallWnd::Find(int handle) {
  if (liveHandles_.count(handle) == 0) return nullptr;
  auto it = playbacks_.find(handle);
  return it == playbacks_.end() ? nullptr : &it->second;
}

// Returns 0 on every path, so the result does not tell the caller whether the data was taken.
int CToWallWnd::InputData(int handle, int type, BYTE* data, DWORD length) {
  if (liveHandles_.count(handle) == 0) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <InputData Faild,Not Found The Handle>", kFile, __LINE__,
                 "CToWallWnd::InputData");
    return 0;
  }
  Playback* playback = Find(handle);
  if (handle == 0 || playback == nullptr || playback->callback == nullptr) return 0;
  // The callback is a plain function pointer, so the playback object travels as its user value.
  playback->callback(data, length, static_cast<DWORD>(type), reinterpret_cast<long>(playback->object.get()));
  return 0;
}

int CToWallWnd::StopPBToWall(int handle) {
  mirrel_write(3, "tvwall", "<%s [%d] - %s> <stop playback , handle is %d>", kFile, __LINE__,
               "CToWallWnd::StopPBToWall", handle);
  Playback* playback = Find(handle);
  if (playback == nullptr) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <Stop To Wall Faild,Not Found The Handle>", kFile, __LINE__,
                 "CToWallWnd::StopPBToWall");
    // An unknown handle still counts as stopped, unlike in PauseToWall and SpeedToWall, which
    // return -1 for it.
    return 0;
  }
  // Stopped and finished while the table still owns the object; the erase then destroys it, and
  // playback must not be used after that.
  playback->object->StopPlayBack();
  playback->object->Fini();
  playbacks_.erase(handle);
  liveHandles_.erase(handle);
  return 0;
}

// Turns the playback's true or false into 0 or -1. SpeedToWall and ResetData follow the same
// pattern.
int CToWallWnd::PauseToWall(int handle, int pause) {
  Playback* playback = Find(handle);
  if (playback == nullptr) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <PauseToWall Faild,Not Found The Handle>", kFile, __LINE__,
                 "CToWallWnd::PauseToWall");
    return -1;
  }
  if (playback->object->PausePlayBack(pause)) return 0;
  mirrel_write(5, "tvwall", "<%s [%d] - %s> <PauseToWall Faild,PausePlayBack Failed>", kFile, __LINE__,
               "CToWallWnd::PauseToWall");
  return -1;
}

int CToWallWnd::SpeedToWall(int handle, int speed) {
  Playback* playback = Find(handle);
  if (playback == nullptr) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <SpeedToWall Faild,Not Found The Handle>", kFile, __LINE__,
                 "CToWallWnd::SpeedToWall");
    return -1;
  }
  if (playback->object->Ctrol(speed)) return 0;
  mirrel_write(5, "tvwall", "<%s [%d] - %s> <SpeedToWall Faild,Ctrol Failed>", kFile, __LINE__,
               "CToWallWnd::SpeedToWall");
  return -1;
}

int CToWallWnd::ResetData(int handle) {
  Playback* playback = Find(handle);
  if (playback == nullptr) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <ResetData Faild,Not Found The Handle>", kFile, __LINE__,
                 "CToWallWnd::ResetData");
    return -1;
  }
  if (playback->object->ResetData()) return 0;
  mirrel_write(5, "tvwall", "<%s [%d] - %s> <ResetData Faild,ResetData Failed>", kFile, __LINE__,
               "CToWallWnd::ResetData");
  return -1;
}

int CToWallWnd::GetPassiveStatus(int handle) {
  Playback* playback = Find(handle);
  if (playback == nullptr) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <GetStatus Faild,Not Found The Handle>", kFile, __LINE__,
                 "CToWallWnd::GetPassiveStatus");
    return -1;
  }
  // The playback's status is passed through unchanged; -1 above stands for an unknown handle.
  return playback->object->GetPassiveStatus();
}

void CToWallWnd::GetResult(TVWALL_PARAM_INFO* out) const {
  if (out == nullptr) return;
  *out = result_;
  out->serverAddress[63] = '\0';
}

// Starts the switch on a thread of its own, with the controls disabled until it ends. True means
// just that the thread was started; the outcome arrives with WM_TOWALL_SWITCHED and is handled in
// OnSwitchDone.
bool CToWallWnd::TvWallSelectedChanged(int listIndex) {
  if (client_ == nullptr) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <\xB8\xC4\xB1\xE4\xB5\xE7\xCA\xD3\xC7\xBD\xA3\xAC\xC3\xBB\xD3\xD0"
                 "\xB5\xD7\xB2\xE3\xD2\xB5\xCE\xF1\xBD\xD3\xBF\xDA>", kFile, __LINE__, "CToWallWnd::TvWallSelectedChanged");
    return false;
  }
  // Waits for an earlier switch, because replacing a thread that is still joinable would terminate
  // the process.
  JoinSwitch();
  pendingIndex_ = listIndex;
  CTvwallClient* client = client_;
  EnableControls(false);
  if (m_hWnd != 0) busy_ = ShowBusyWait(BUSY_WAIT_NORMAL, "");
  // Read here, so the thread works with its own copy of the window handle.
  const HWND window = m_hWnd;
  try {
    switch_ = std::make_unique<std::thread>([this, client, listIndex, window] {
      // Both members are written on the switch thread. OnSwitchDone joins it before reading them,
      // and that join makes the values visible there without a lock.
      currentWall_ = client->SwitcTvwall(listIndex);
      currentIndex_ = listIndex;
      if (window != 0) ::PostMessageA(window, WM_TOWALL_SWITCHED, 0, 0);
    });
  } catch (const std::system_error&) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <\xB4\xB4\xBD\xA8\xC7\xD0\xBB\xBB\xB5\xE7\xCA\xD3\xC7\xBD\xCF\xDF"
                 "\xB3\xCC\xCA\xA7\xB0\xDC\xA3\xA1>", kFile, __LINE__, "CToWallWnd::TvWallSelectedChanged");
    // Without a thread no message will arrive, so the controls and the busy display are restored
    // here.
    EnableControls(true);
    HideBusyWait(busy_);
    busy_ = nullptr;
    return false;
  }
  return true;
}

void CToWallWnd::GetServerAddr(int listIndex) {
  // Cleared before the search, so an index that is not in the list leaves an empty address and
  // port 0 rather than those of the previous wall.
  std::memset(result_.serverAddress, 0, sizeof result_.serverAddress);
  result_.port = 0;
  if (client_ == nullptr) return;
  for (const global::tagTvwall* wall = client_->GetTvwallList(); wall != nullptr; wall = wall->next) {
    if (wall->index != listIndex) continue;
    CopyCut(result_.serverAddress, wall->serverAddress, 63);
    result_.port = wall->serverPort;
    return;
  }
}

void CToWallWnd::OnSwitchDone() {
  // The message is posted from inside the thread, which may still be finishing, so it is joined
  // before its results are used.
  JoinSwitch();
  pendingIndex_ = -1;
  // A wall id of zero or below is treated as a failed switch: the selection and the view are
  // emptied. Otherwise the result takes the wall's id and server address, and the view is rebuilt.
  if (currentWall_ <= 0) {
    selection_ = ToWallSelection{};
    if (Layout() != nullptr) layout_.Clear();
  } else {
    result_.wallId = currentWall_;
    GetServerAddr(currentIndex_);
    RebuildLayout();
  }
  EnableControls(true);
  if (busy_ != nullptr) HideBusyWait(busy_);
  busy_ = nullptr;
}

void CToWallWnd::RebuildLayout() {
  if (Layout() == nullptr) return;
  // The source has to be set first, since ChangeTvwall refreshes and reads the model through that
  // client.
  layout_.SetSource(client_, currentWall_, m_hWnd);
  layout_.ChangeTvwall();
}

// Leaves reportHandle_ alone, which OnSave relies on after starting a playback.
void CToWallWnd::ResetResult() {
  indexCode_.clear();
  selection_ = ToWallSelection{};
  result_ = TVWALL_PARAM_INFO();
}

int CToWallWnd::OnCancel() {
  ResetResult();
  // 0 stands for no playback; InputData ignores that handle as well.
  reportHandle_ = 0;
  return kCancelled;
}

// Sends the picture to the selected window. An empty indexCode_ means recorded video, which opens
// a playback through PB2Wall; otherwise the camera with that code is started live through the
// client. Returns kConfirmed on success and 0 when nothing was started, in which case the
// selection stays for another try.
int CToWallWnd::OnSave() {
  const int wnd = selection_.wallWindowId;
  const int wall = currentWall_;
  if (wnd < 0) {
    InfoCtrlShow(owner_, INFO_DIALOG_NOTICE, "\xC7\xEB\xCF\xC8\xD1\xA1\xD4\xF1\xB4\xB0\xBF\xDA");
    return 0;
  }
  if (indexCode_.empty()) {
    if (PB2Wall(wall, wnd) != 0) {
      InfoCtrlShow(owner_, INFO_DIALOG_WARNING, "\xBF\xAA\xCA\xBC\xBB\xD8\xB7\xC5\xC9\xCF\xC7\xBD\xCA\xA7\xB0\xDC");
      mirrel_write(5, "tvwall", "<%s [%d] - %s> <\xBF\xAA\xCA\xBC\xBB\xD8\xB7\xC5\xC9\xCF\xC7\xBD\xCA\xA7\xB0\xDC>",
                   kFile, __LINE__, "CToWallWnd::OnDUILButtonUp");
      return 0;
    }
    mirrel_write(3, "tvwall", "<%s [%d] - %s> <\xBB\xD8\xB7\xC5\xC9\xCF\xC7\xBD\xBF\xAA\xCA\xBC>", kFile, __LINE__,
                 "CToWallWnd::OnDUILButtonUp");
    // Clears the selection and result, but the handle PB2Wall put in reportHandle_ survives.
    ResetResult();
    return kConfirmed;
  }
  if (client_ == nullptr) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <\xD4\xA4\xC0\xC0\xC9\xCF\xC7\xBD\xCA\xA7\xB0\xDC\xA3\xAC\xC3\xBB"
                 "\xD3\xD0\xB5\xD7\xB2\xE3\xD2\xB5\xCE\xF1\xBD\xD3\xBF\xDA>", kFile, __LINE__, "CToWallWnd::OnDUILButtonUp");
    return 0;
  }
  std::string error;
  std::string code = indexCode_;
  const vms::Wnd answer = client_->StartRealPlayOnWnd(wall, wnd, code, error, ClientType());
  // An answer without a camera is the sign of failure; error then goes to the log.
  if (!answer.has_camera()) {
    InfoCtrlShow(owner_, INFO_DIALOG_WARNING, "\xD4\xA4\xC0\xC0\xC9\xCF\xC7\xBD\xCA\xA7\xB0\xDC");
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <%s>", kFile, __LINE__, "CToWallWnd::OnDUILButtonUp", error.c_str());
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <\xD4\xA4\xC0\xC0\xC9\xCF\xC7\xBD\xCA\xA7\xB0\xDC>", kFile, __LINE__,
                 "CToWallWnd::OnDUILButtonUp");
    return 0;
  }
  indexCode_.clear();
  // Wall and window join the server address and port that GetServerAddr stored, and together they
  // are what StopRealPlay needs to end this picture.
  result_.wallId = wall;
  result_.wallWindowId = wnd;
  reportHandle_ = 0;
  selection_ = ToWallSelection{};
  return kConfirmed;
}

// Finds the decoder behind the selected window, logs in to it and registers a playback under a new
// handle. The window is looked up by the selection's URI; wnd is used for the log. The playback
// enters the table after Init has succeeded, so an early return frees the object and leaves no
// handle behind.
int CToWallWnd::PB2Wall(int wall, int wnd) {
  const std::string uri = selection_.uri;
  vms::Wnd window;
  std::string error;
  if (client_ == nullptr || !client_->GetWndInfo(wall, uri, window, error)) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <get wnd error: %s,ntvwallid=%d,strUri=%s>", kFile, __LINE__,
                 "CToWallWnd::PB2Wall", error.c_str(), wall, uri.c_str());
    return -1;
  }
  auto object = std::make_unique<CTvwallPlayBack>(PlaybackPeriods());
  const vms::DecoderInfo& decoder = window.decoder();
  std::string password;
  // The model carries the password encrypted, while Init takes it in plain form.
  vandrith::Decrypt(decoder.password(), password);
  if (!object->Init(decoder.ip_addr(), decoder.port(), decoder.user_name(), password, window.decode_channel())) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <\xB3\xF5\xCA\xBC\xBB\xAF\xBD\xE2\xC2\xEB\xC6\xF7\xCA\xA7\xB0\xDC"
                 "TvwallId=%d,WndId=%d, Init()\xCA\xA7\xB0\xDC>", kFile, __LINE__, "CToWallWnd::PB2Wall", wall, wnd);
    return -1;
  }
  Playback playback;
  // Called before the move, which leaves object empty.
  playback.callback = object->StartPlayBackWithHB(client_, wall, uri);
  playback.object = std::move(object);
  // Numbers count upwards and are not handed back when a playback stops, so an old handle does not
  // come to mean a newer playback.
  const int handle = nextHandle_++;
  playbacks_[handle] = std::move(playback);
  liveHandles_.insert(handle);
  reportHandle_ = handle;
  mirrel_write(3, "tvwall", "<%s [%d] - %s> <playback ready, pb handle is %d>", kFile, __LINE__,
               "CToWallWnd::PB2Wall", handle);
  return 0;
}

// The struct's own values serve as defaults: without entries in the settings the periods stay at
// 30000 and 3000 ms.
CTvwallPlayBack::Periods CToWallWnd::PlaybackPeriods() {
  CTvwallPlayBack::Periods periods;
  periods.heartbeatMs = PendrovaSettings::ReadInt("Tvwall", "PlaybackHeartbeatMs", periods.heartbeatMs);
  periods.keepAliveMs = PendrovaSettings::ReadInt("Tvwall", "RawKeepAliveMs", periods.keepAliveMs);
  return periods;
}

int CToWallWnd::ClientType() { return PendrovaSettings::ReadInt("APP", "ClientType", 0); }

void CToWallWnd::WriteToLog(std::string text) {
  // Empty text is replaced by a fixed message, so the log entry is not blank.
  if (text.empty()) text = "\xC8\xD5\xD6\xBE\xD0\xC5\xCF\xA2\xCE\xAA\xBF\xD5";
  mirrel_write(5, "tvwall", "<%s [%d] - %s> <%s>", kHeader, __LINE__, "CToWallWnd::WriteToLog", text.c_str());
}
