// The player-container control: shows the client program inside a page.
// It starts the client hidden with a launch request naming the control's
// window as host, adopts the play-page windows the client hands over,
// keeps the current one sized to its client area and raises the client's
// snapshot and clip texts as OperEndNotify.
//
// No browser hosts it on this platform: a host program creates the control
// on a window of its own and calls its methods as a page's script would.
#pragma once

#include <string>

#include "winapi/exports.h"
#include "winapi/windows.h"

namespace corvantix {
inline constexpr char kClsid[] = "{7E393848-7238-4CE3-82EE-44AF444B240A}";
inline constexpr char kProgId[] = "CORVANTIX.CorvantixCtrl.1";
inline constexpr char kTypeName[] = "Corvantix Control";
inline constexpr char kDispatchIid[] = "{F3C9B928-553B-4AEF-9351-E15B6BBE709E}";
inline constexpr char kEventsIid[] = "{16B18E94-9F98-4331-8F9A-4A87A34232D5}";
inline constexpr char kTypeLibId[] = "{1D02E213-512C-4B78-A256-E2283CABB256}";
inline constexpr char kPropPageClsid[] = "{17A770FF-F0EC-4942-B8E0-030B80BEE5D6}";
inline constexpr char kPropPageProgId[] = "CORVANTIX.CorvantixPropPage.1";
inline constexpr unsigned kMiscStatus = 0x20191;

inline constexpr UINT WM_OCX_WND_NOTIFY = 0x864;
inline constexpr ULONG_PTR kSnapshotData = 3;
}  // namespace corvantix

class ICorvantixEvents {
 public:
  virtual ~ICorvantixEvents() = default;
  virtual void OperEndNotify(const std::string& strNotifyInfo, long lKey) = 0;
};

class __attribute__((visibility("default"))) CCorvantixCtrl {
 public:
  CCorvantixCtrl() = default;
  // Destroys the window, which closes a hosted client.
  ~CCorvantixCtrl();
  CCorvantixCtrl(const CCorvantixCtrl&) = delete;
  CCorvantixCtrl& operator=(const CCorvantixCtrl&) = delete;

  // The control's window, a child of parent (a top-level window when 0).
  bool Create(HWND parent, const RECT& rect);
  HWND window() const { return hwnd_; }
  void SetEventSink(ICorvantixEvents* sink) { sink_ = sink; }

  // 1 client started, -1 client program not found, -2 the start failed or
  // the page's text carried an item only the control may set.
  long ContainOCX_Init(const std::string& bStr);
  // 1 started, -1 not found, -2 failed or refused, 0 after "exit:1".
  long ContainOCX_Do(const std::string& bStr);
  // 0 once the client's main window is known, else 1.
  long ContainOCX_GetInitState() const;

  // The value after key up to the end mark, or between quotes when it
  // begins with one; "" when the key is absent.
  static std::string GetKeyValue(const std::string& text, const std::string& key, char end = ';');
  static std::string FindClientProgram();

  int pageMode() const { return pageMode_; }
  HWND playbackWindow() const { return playback_; }
  HWND realPlayWindow() const { return realPlay_; }

 private:
  static LRESULT WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnWndNotify(WPARAM kind, HWND window);
  LRESULT OnCopyData(const COPYDATASTRUCT* data);
  void OnSize();
  void OnDestroy();
  long Launch(const std::string& program, const std::string& text) const;
  void FillClientArea(HWND window) const;

  HWND hwnd_ = 0;
  ICorvantixEvents* sink_ = nullptr;
  std::string versionTag_;
  int pageMode_ = 1;
  HWND realPlay_ = 0;
  HWND playback_ = 0;
  HWND previousParent_ = 0;
  HWND m_hVDMain = 0;
};
