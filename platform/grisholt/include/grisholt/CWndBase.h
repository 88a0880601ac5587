// CWndBase: the window base class the layout engine's, the wall plug-in's
// and the PTZ panel's windows derive from.
//
// Create registers the class GetWindowClassName names (with GetClassStyle)
// and routes every message of the new window to HandleMessage; a derived
// handler ends with CWndBase::HandleMessage for the default handling.
// OnFinalMessage follows the window's last message; a window object that
// lives on the heap may delete itself there.
#pragma once

#include "winapi/commctrl.h"
#include "winapi/windows.h"

class CWndBase {
 public:
  CWndBase();
  virtual ~CWndBase();
  CWndBase(const CWndBase&) = delete;
  CWndBase& operator=(const CWndBase&) = delete;

  // The virtual operations, in this order.
  // A class to derive the window class from (its procedure becomes the
  // default handling), or null for none.
  virtual LPCSTR GetSuperClassName() const;
  virtual LPCSTR GetWindowClassName() const;
  virtual UINT GetClassStyle() const;
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_COMMAND and WM_NOTIFY from child windows reach this first; a result
  // other than 0 ends their handling.
  virtual LRESULT HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnFinalMessage(HWND hwnd);

  HWND Create(HWND parent, LPCSTR windowName, DWORD style, DWORD exStyle, const RECT& rect, HMENU menu = 0);
  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT

  LRESULT PostMessageA(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendMessageA(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void Invalidate();
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void ShowWindow(int cmd = SW_SHOW);
  void EnableWindow(BOOL enable = TRUE);
  void GetWindowRect(RECT& rect) const;
  void GetClientRect(RECT& rect) const;
  void ScreenToClient(POINT& pt) const;
  void ScreenToClient(RECT& rect) const;
  void ClientToScreen(POINT& pt) const;
  void ClientToScreen(RECT& rect) const;
  void CenterWindow();
  // Runs the window modally until Close; returns the code given to Close
  // (-1 when the window went without it).
  int ShowModal();
  void Close(int code = IDOK);
  void DestroyWindow();

 protected:
  HWND m_hWnd = 0;

 private:
  static LRESULT StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  bool RegisterWindowClass();

  WNDPROC superProc_ = nullptr;
  int* modalCode_ = nullptr;  // the running ShowModal's result, while it runs
  bool* modalEnded_ = nullptr;
};

