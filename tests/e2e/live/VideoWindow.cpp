/*
 * Gives the tests a real window to hand to a worker and keeps what arrives for it. Window messages
 * reach a static procedure, which finds the object through a shared map from handle to object and
 * stores the values under that object's lock; the getters take the same lock. ShownTime instead
 * reads the window's pixels, so it reflects what is drawn, not what was reported.
 */
#include "VideoWindow.h"

#include <cstring>

#include "common/AdmitMessages.h"
#include "protocol/WorkResultMsg.h"
#include "testbed_media/PictureClock.h"
#include "winapi/registry.h"

std::map<HWND, VideoWindow*>& VideoWindow::Windows() {
  static std::map<HWND, VideoWindow*> windows;
  return windows;
}

VideoWindow::VideoWindow(int width, int height, int x, int y) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = WndProc;
  wc.lpszClassName = "LiveE2EVideo";
  // For a second window this fails because the class name is taken, and creation uses the class
  // already registered.
  RegisterClassA(&wc);
  hwnd_ = CreateWindowExA(0, "LiveE2EVideo", "", WS_POPUP | WS_VISIBLE, x, y, width, height, 0, 0, 0, nullptr);
  // As the client's video window, it takes the picture size from the worker.
  AdmitMessages(hwnd_, {WM_VIDEO_SIZE});
  // Messages sent during creation find no entry yet and get default handling.
  Windows()[hwnd_] = this;
}

VideoWindow::~VideoWindow() {
  // Erased before the window goes, so messages sent by its destruction can't reach the dying
  // object.
  Windows().erase(hwnd_);
  DestroyWindow(hwnd_);
}

LRESULT VideoWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Windows().find(hwnd);
  if (it != Windows().end()) {
    VideoWindow& self = *it->second;
    std::lock_guard<std::mutex> hold(self.lock_);
    if (msg == WM_VIDEO_SIZE) self.size_ = {static_cast<int>(wParam), static_cast<int>(lParam)};
    if (msg == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      // The sender's buffer is valid only during this message, so the value is copied out; shorter
      // data leaves the old flag.
      if (data->dwData == PLAY_COPYDATA_CELLSTATE && data->cbData >= 4) std::memcpy(&self.drawing_, data->lpData, 4);
      return TRUE;
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

int VideoWindow::DrawingFlag() const {
  std::lock_guard<std::mutex> hold(lock_);
  return drawing_;
}

std::pair<int, int> VideoWindow::PictureSize() const {
  std::lock_guard<std::mutex> hold(lock_);
  return size_;
}

std::string Utc(time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  // 1700000000 gives 20231114T221320Z.
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

void SetPluginSetting(const char* name, const std::string& value) {
  HKEY key = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kavrel\\Tarrowen", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

std::optional<int64_t> ShownTime(const VideoWindow& video) {
  RECT client{};
  GetClientRect(video.Wnd(), &client);
  const HDC dc = GetDC(video.Wnd());
  if (dc == 0) return std::nullopt;
  const auto shown = testbed::PictureClock::Read(
      [dc](int x, int y) {
        const COLORREF c = GetPixel(dc, x, y);
        // COLORREF keeps red in its low byte; this repacks it as 0xRRGGBB, so pure red 0x0000FF
        // becomes 0xFF0000.
        return static_cast<uint32_t>(GetRValue(c)) << 16 | static_cast<uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
      },
      0, 0, client.right - client.left, client.bottom - client.top);
  ReleaseDC(video.Wnd(), dc);
  return shown;
}
