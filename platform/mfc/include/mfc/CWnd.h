// CWnd: a C++ object bound to a window of the window layer.
//
// Messages of the window reach WindowProc, which looks them up in the
// class's message map (MessageMap.h) and falls back to DefWindowProc.
// Windows created through Create/CreateEx use one registered class; a
// window made elsewhere can be bound with Attach or SubclassWindow.
#pragma once

#include "mfc/CString.h"
#include "mfc/MessageMap.h"
#include "winapi/windows.h"

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = 0;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT

  // The permanent object of a window (one made by this layer), or null.
  static CWnd* FromHandlePermanent(HWND hwnd);
  // The permanent object, or a temporary one kept for the life of the window.
  static CWnd* FromHandle(HWND hwnd);

  virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, LPVOID param = nullptr);
  virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id);
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Routes the existing window's messages to this object, keeping its own
  // procedure as the default handling.
  BOOL SubclassWindow(HWND hwnd);
  virtual BOOL DestroyWindow();

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Called by the message loops before a message of this window or of a
  // child is dispatched; TRUE means it was handled and is not dispatched.
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // After the window's last message; the object may delete itself here.
  virtual void PostNcDestroy() {}

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL ShowWindow(int cmd);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void GetWindowRect(LPRECT rect) const;
  void GetClientRect(LPRECT rect) const;
  void ClientToScreen(LPPOINT pt) const;
  void ClientToScreen(LPRECT rect) const;
  void ScreenToClient(LPPOINT pt) const;
  void ScreenToClient(LPRECT rect) const;
  void CenterWindow(CWnd* alternateOwner = nullptr);
  void SetWindowText(LPCSTR text);
  void GetWindowText(CString& text) const;
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
  void UpdateWindow();
  CWnd* GetParent() const;
  CWnd* SetFocus();
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
  BOOL KillTimer(UINT_PTR id);
  int GetDlgCtrlID() const;
  BOOL IsWindow() const { return m_hWnd != 0 && ::IsWindow(m_hWnd); }

  static const AFX_MSGMAP* GetThisMessageMap();

 protected:
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // Looks the message up in the message maps; TRUE when a handler ran.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // Default handlers the ON_WM_ macros name.
  void OnPaint();
  void OnDestroy() {}
  void OnClose();
  void OnTimer(UINT_PTR) {}
  void OnSize(UINT, int, int) {}
  void OnMove(int, int) {}
  int OnCreate(LPCREATESTRUCT) { return 0; }
  BOOL OnEraseBkgnd(HDC) { return TRUE; }
  void OnKeyDown(UINT, UINT, UINT) {}
  void OnChar(UINT, UINT, UINT) {}
  void OnLButtonDown(UINT, POINT) {}
  void OnLButtonUp(UINT, POINT) {}
  void OnLButtonDblClk(UINT, POINT) {}
  void OnRButtonDown(UINT, POINT) {}
  void OnRButtonUp(UINT, POINT) {}
  void OnMouseMove(UINT, POINT) {}

 private:
  friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  static LPCSTR DefaultClassName();
  LRESULT Dispatch(const AFX_MSGMAP_ENTRY& e, WPARAM wParam, LPARAM lParam);
  void Unbind();

  WNDPROC superProc_ = nullptr;  // procedure of a subclassed window
  bool temporary_ = false;
};

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// One message of the calling thread's queue through PreTranslateMessage of
// the target window and its parents, then dispatched. FALSE on WM_QUIT.
BOOL AfxPumpMessage();
// PreTranslateMessage of msg.hwnd and then of each of its parents.
BOOL AfxPreTranslateMessage(MSG* msg);
