// Message maps: a static table per class of message -> handler, chained to
// the base class's table. A window looks a message up in its own table
// first, then in each base in turn, before the default handling.
//
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_MESSAGE(WM_USER + 1, &CMyDlg::OnMyMessage)
//     ON_WM_TIMER()
//   END_MESSAGE_MAP()
#pragma once

#include "winapi/windows.h"

#include "winapi/gdi.h"

class CWnd;

// Handler shapes the table knows how to call.
enum AfxSig : UINT {
  AfxSig_end = 0,
  AfxSig_lwl,   // LRESULT (WPARAM, LPARAM)
  AfxSig_vv,    // void ()
  AfxSig_vw,    // void (UINT_PTR)       WM_TIMER
  AfxSig_vwii,  // void (UINT, int, int) WM_SIZE
  AfxSig_vii,   // void (int, int)       WM_MOVE
  AfxSig_vwp,   // void (UINT, POINT)    mouse messages (POINT by value)
  AfxSig_vwww,  // void (UINT, UINT, UINT) WM_KEYDOWN, WM_CHAR
  AfxSig_bD,    // BOOL (HDC)            WM_ERASEBKGND
  AfxSig_is,    // int (LPCREATESTRUCT)  WM_CREATE
  AfxSig_cmd,   // void ()               WM_COMMAND with an id and code
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;  // WM_COMMAND notification code
  UINT nID;    // WM_COMMAND control id
  UINT nSig;
  // The handler, in the member that nSig names.
  union {
    LRESULT (CWnd::*lwl)(WPARAM, LPARAM);
    void (CWnd::*vv)();
    void (CWnd::*vw)(UINT_PTR);
    void (CWnd::*vwii)(UINT, int, int);
    void (CWnd::*vii)(int, int);
    void (CWnd::*vwp)(UINT, POINT);
    void (CWnd::*vwww)(UINT, UINT, UINT);
    BOOL (CWnd::*bD)(HDC);
    int (CWnd::*is)(LPCREATESTRUCT);
  } pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const AFX_MSGMAP* GetThisMessageMap();    \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }  \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                   \
    typedef theClass ThisClass [[maybe_unused]];                                      \
    typedef baseClass TheBaseClass;                                                   \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                             \
  {0, 0, 0, AfxSig_end, {}}};                                                    \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                 \
  }

#define AFX_ENTRY(msg, code, id, sig, member, type, fn) \
  {msg, code, id, sig, {.member = static_cast<type>(fn)}},

#define ON_MESSAGE(msg, fn) AFX_ENTRY(msg, 0, 0, AfxSig_lwl, lwl, LRESULT (CWnd::*)(WPARAM, LPARAM), fn)
#define ON_COMMAND(id, fn) AFX_ENTRY(WM_COMMAND, 0, id, AfxSig_cmd, vv, void (CWnd::*)(), fn)
#define ON_BN_CLICKED(id, fn) AFX_ENTRY(WM_COMMAND, 0, id, AfxSig_cmd, vv, void (CWnd::*)(), fn)
#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, 0, 0, AfxSig_vv, vv, void (CWnd::*)(), &ThisClass::OnPaint)
#define ON_WM_DESTROY() AFX_ENTRY(WM_DESTROY, 0, 0, AfxSig_vv, vv, void (CWnd::*)(), &ThisClass::OnDestroy)
#define ON_WM_CLOSE() AFX_ENTRY(WM_CLOSE, 0, 0, AfxSig_vv, vv, void (CWnd::*)(), &ThisClass::OnClose)
#define ON_WM_TIMER() AFX_ENTRY(WM_TIMER, 0, 0, AfxSig_vw, vw, void (CWnd::*)(UINT_PTR), &ThisClass::OnTimer)
#define ON_WM_SIZE() AFX_ENTRY(WM_SIZE, 0, 0, AfxSig_vwii, vwii, void (CWnd::*)(UINT, int, int), &ThisClass::OnSize)
#define ON_WM_MOVE() AFX_ENTRY(WM_MOVE, 0, 0, AfxSig_vii, vii, void (CWnd::*)(int, int), &ThisClass::OnMove)
#define ON_WM_CREATE() AFX_ENTRY(WM_CREATE, 0, 0, AfxSig_is, is, int (CWnd::*)(LPCREATESTRUCT), &ThisClass::OnCreate)
#define ON_WM_ERASEBKGND() AFX_ENTRY(WM_ERASEBKGND, 0, 0, AfxSig_bD, bD, BOOL (CWnd::*)(HDC), &ThisClass::OnEraseBkgnd)
#define ON_WM_KEYDOWN() AFX_ENTRY(WM_KEYDOWN, 0, 0, AfxSig_vwww, vwww, void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnKeyDown)
#define ON_WM_CHAR() AFX_ENTRY(WM_CHAR, 0, 0, AfxSig_vwww, vwww, void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnChar)
#define AFX_MOUSE_ENTRY(msg, fn) AFX_ENTRY(msg, 0, 0, AfxSig_vwp, vwp, void (CWnd::*)(UINT, POINT), &ThisClass::fn)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
