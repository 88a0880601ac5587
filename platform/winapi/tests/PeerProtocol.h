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
// "下载工具文本 https://example.invalid/q?x=1" in GBK.
constexpr char kPeerClipText[] = "\xCF\xC2\xD4\xD8\xB9\xA4\xBE\xDF\xCE\xC4\xB1\xBE https://example.invalid/q?x=1";
constexpr COLORREF kPeerPaint = RGB(200, 0, 200);
// The frame the peer draws: the left half red, the right half green.
constexpr COLORREF kPeerLeft = RGB(255, 0, 0);
constexpr COLORREF kPeerRight = RGB(0, 255, 0);
constexpr ULONG_PTR kPeerEchoData = 7;         // dwData of the block sent back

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
