// Full screen for a play page: the page moves into a top-most host window on
// the monitor under the cursor and back to its parent and place. While a
// page is in full screen a keyboard hook of the user-interface thread lets
// Esc take it out; an Esc within 500 ms of a toggle is swallowed, so the key
// press (down and up) that toggled acts once.
#pragma once

#include <functional>

#include "mfc/CWnd.h"

class CFullScreenHost {
 public:
  ~CFullScreenHost() { Destroy(); }

  // The hidden host, sized to the desktop.
  void Create(CWnd* page);
  // Leaves full screen first.
  void Destroy();
  void Toggle();
  int IsOn() const { return m_nOn; }
  // The page's own parent, where it returns when full screen ends.
  HWND SavedParent() const { return m_hSavedParent; }
  // Called after each toggle with the new state.
  void SetOnChange(std::function<void(bool on)> change) { m_onChange = std::move(change); }

 private:
  static LRESULT KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

  CWnd* m_pPage = nullptr;
  CWnd m_host;
  RECT m_savedRect{};
  HWND m_hSavedParent = 0;
  int m_nOn = 0;
  DWORD m_dwToggleTick = 0;
  std::function<void(bool)> m_onChange;
};
