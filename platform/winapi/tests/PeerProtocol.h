// Messages between the cross-process tests and their peer program.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "winapi/Resource.h"
#include "winapi/winuser.h"

constexpr UINT kPeerPing = WM_USER + 1;       // wParam: window to send kPeerPong to
constexpr UINT kPeerPong = WM_USER + 2;
constexpr UINT kPeerHeartbeats = WM_USER + 3;  // wParam: window, lParam: count
constexpr UINT kPeerBeat = WM_USER + 4;        // lParam: sequence number
constexpr UINT kPeerDie = WM_USER + 5;         // the peer ends inside the handler
constexpr UINT kPeerNewWindow = WM_USER + 6;   // answers a new window of the peer
constexpr UINT kPeerDropWindow = WM_USER + 7;  // wParam: the peer's window to destroy
constexpr UINT kPeerWhoSent = WM_USER + 8;    // answers, or posts to window wParam as a beat, the sender's pid
constexpr UINT kPeerDraw = WM_USER + 9;       // wParam: foreign window; answers its size (w << 16 | h), 0 on failure
constexpr UINT kPeerDrawLoop = WM_USER + 10;  // wParam: foreign window, lParam: ms per frame (0: 2); draws on a thread
constexpr UINT kPeerDrawCount = WM_USER + 11;  // answers the frames the loop presented
constexpr UINT kPeerNewPainted = WM_USER + 12;  // answers a new top-level window painted kPeerPaint
constexpr UINT kPeerLastInput = WM_USER + 13;   // answers the painted window's last mouse message << 32 | lParam
constexpr UINT kPeerLastKey = WM_USER + 14;     // answers the last key pressed on the painted window
constexpr UINT kPeerIsWindow = WM_USER + 15;    // wParam: a window; answers IsWindow there
constexpr UINT kPeerClientSize = WM_USER + 16;  // wParam: a window; answers its client size (w << 16 | h)
constexpr UINT kPeerParent = WM_USER + 17;      // wParam: a window; answers GetParent there
constexpr UINT kPeerClipboardSet = WM_USER + 18;   // puts kPeerClipText on the clipboard; answers success
constexpr UINT kPeerClipboardHash = WM_USER + 19;  // answers PeerHash of the clipboard's text, -1 for none
// wParam: a message that the peer's window lParam (0: its first window)
// admits (kPeerAdmit) or refuses (kPeerRefuse) from now on; answers TRUE, or
// minus the last error.
constexpr UINT kPeerAdmit = WM_USER + 20;
constexpr UINT kPeerRefuse = WM_USER + 21;
constexpr UINT kPeerDeclareRecord = WM_USER + 22;  // wParam: a message the peer declares a record message
// Answers the last message from WM_USER up outside this protocol that
// reached a window of the peer's class, 0 for none. Such a message is
// answered with its wParam + 1.
constexpr UINT kPeerLastForeign = WM_USER + 23;
constexpr UINT kPeerNewListView = WM_USER + 24;  // answers a new list view, a child of the first window, with one row
// Answers a new window titled "extra": wParam 0 a child of the peer's window,
// 1 a pop-up it owns, 2 a message-only window.
constexpr UINT kPeerNewKind = WM_USER + 25;
// wParam: a window of another process, which the peer adopts into a host
// window of its own, placed and shown there as the player container does;
// answers the host window, 0 when the adoption failed.
constexpr UINT kPeerAdopt = WM_USER + 26;
constexpr UINT kPeerVisible = WM_USER + 27;   // wParam: a window; answers IsWindowVisible there
constexpr UINT kPeerSizesTo = WM_USER + 28;   // wParam: a window the painted windows send kPeerSized to
constexpr UINT kPeerSized = WM_USER + 29;     // lParam: the painted window's new size (w << 16 | h)
// Posted with wParam a window of the poster: the peer posts kPeerBeat there,
// then takes no message while that window exists (at most 20 s).
constexpr UINT kPeerStall = WM_USER + 30;
constexpr UINT kPeerStallEnd = WM_USER + 31;  // answers 1 when the last stall ended with its window, 0 when it ran out
// wParam: foreign window; writes the peer's frame straight into its pixels
// (BeginDcPixels) over the client area, lParam 1: over one pixel more than
// it. Answers the size (w << 16 | h), 0 without a DC, 1 when refused.
constexpr UINT kPeerDrawPixels = WM_USER + 32;
// Forks a child that only waits to be killed, sharing what the peer had
// open; answers its pid.
constexpr UINT kPeerForkSleeper = WM_USER + 33;
// The protocol's range, which the peer's windows admit from other processes.
constexpr UINT kPeerFirst = kPeerPing;
constexpr UINT kPeerLast = kPeerForkSleeper;
// "下载工具文本 https://example.invalid/q?x=1" in GBK.
constexpr char kPeerClipText[] = "\xCF\xC2\xD4\xD8\xB9\xA4\xBE\xDF\xCE\xC4\xB1\xBE https://example.invalid/q?x=1";
constexpr COLORREF kPeerPaint = RGB(200, 0, 200);
// The frame the peer draws: the left half red, the right half green.
constexpr COLORREF kPeerLeft = RGB(255, 0, 0);
constexpr COLORREF kPeerRight = RGB(0, 255, 0);
constexpr ULONG_PTR kPeerEchoData = 7;         // dwData of the block sent back

// A test's window that the peer answers with kPeerPong or kPeerBeat admits
// them: they come from another process.
inline void AdmitPeerAnswers(HWND hwnd) {
  ChangeWindowMessageFilterEx(hwnd, kPeerPong, MSGFLT_ALLOW, nullptr);
  ChangeWindowMessageFilterEx(hwnd, kPeerBeat, MSGFLT_ALLOW, nullptr);
}

// FNV-1a of a block: the peer's answer to WM_COPYDATA.
inline LRESULT PeerHash(const void* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) {
    h ^= static_cast<const unsigned char*>(data)[i];
    h *= 16777619u;
  }
  return static_cast<LRESULT>(h);
}

// Puts `text` on the clipboard as the tools do: a block of its length plus
// the NUL, no owner window, emptied first.
inline bool PutClipboardText(const std::string& text) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(mem), text.c_str(), text.size() + 1);
  GlobalUnlock(mem);
  if (!OpenClipboard(0)) {
    GlobalFree(mem);
    return false;
  }
  EmptyClipboard();
  bool ok = SetClipboardData(CF_TEXT, mem) != nullptr;
  if (!ok) GlobalFree(mem);
  CloseClipboard();
  return ok;
}

// The clipboard's text, or nothing.
inline bool TakeClipboardText(std::string* text) {
  if (!OpenClipboard(0)) return false;
  HGLOBAL mem = GetClipboardData(CF_TEXT);
  bool ok = mem != nullptr;
  if (ok) {
    text->assign(static_cast<const char*>(GlobalLock(mem)));
    GlobalUnlock(mem);
  }
  CloseClipboard();
  return ok;
}
