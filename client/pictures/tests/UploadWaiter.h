// A window that records the upload manager's messages, and a wait that
// pumps them until a condition holds.
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "core/LaunchPlatformData.h"
#include "mfc/afxwin.h"
#include "pictures/UploadMgr.h"
#include "solvind32/CSkinTestDriver.h"

// One recorded message: item comes from wParam and value from lParam. The value is a result code
// for WM_UPLOAD_RESULT and a percentage for WM_UPLOAD_PROGRESS.
struct UploadMessage {
  UINT message;
  int item;
  int value;
};

// Keeps the messages in the order they arrive. They are recorded while the window's thread handles
// messages, so a test sees new ones only after pumping, as WaitFor does.
class CUploadWatcher : public CWnd {
 public:
  std::vector<UploadMessage> received;

  BOOL Make() {
    RECT r{0, 0, 10, 10};
    return CreateEx(0, nullptr, "UploadWatcher", WS_POPUP, r, nullptr, 0);
  }
  std::vector<int> Results(int item) const { return Values(WM_UPLOAD_RESULT, item); }
  std::vector<int> Progress(int item) const { return Values(WM_UPLOAD_PROGRESS, item); }

  // Pumps until done() holds or 30 s passed.
  static bool WaitFor(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is checked before the first pump, so one that already holds returns at once.
    // The steady clock keeps the limit unaffected by changes of the system time.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      CSkinTestDriver::Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_UPLOAD_RESULT || message == WM_UPLOAD_PROGRESS) {
      received.push_back({message, static_cast<int>(wParam), static_cast<int>(lParam)});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  std::vector<int> Values(UINT message, int item) const {
    std::vector<int> out;
    for (const UploadMessage& m : received) {
      if (m.message == message && m.item == item) out.push_back(m.value);
    }
    return out;
  }
};

// Sets the launch values the upload manager reads.
inline void SetUploadLaunch(const std::string& versionTag, const std::string& appType, int storagePort,
                            int wsPort, const std::string& token = "") {
  // The lock is held to the end of the function, so other users of the lock do not see half of the
  // new values. Texts longer than their field are cut.
  CLaunchPlatformLock lock;
  LAUNCH_PLATFORM_DATA& data = lock.Data();
  data.previousVersionTag = versionTag;
  data.appType = appType;
  // A port of 0 or less stands for no storage, and the address is then left empty.
  std::snprintf(data.storageAddress, sizeof data.storageAddress, "%s", storagePort > 0 ? "127.0.0.1" : "");
  data.storagePort = storagePort;
  std::snprintf(data.storageUser, sizeof data.storageUser, "admin");
  std::snprintf(data.storagePassword, sizeof data.storagePassword, "admin");
  // An empty token makes the storage login by user and password apply instead.
  std::snprintf(data.storageToken, sizeof data.storageToken, "%s", token.c_str());
  std::snprintf(data.wsAddress, sizeof data.wsAddress, "127.0.0.1");
  data.wsPort = wsPort;
  std::snprintf(data.platformUser, sizeof data.platformUser, "operator1");
  // Set on each call, so a test that needs other platform data changes it afterwards.
  std::snprintf(data.platformData, sizeof data.platformData, "ketmo");
}
