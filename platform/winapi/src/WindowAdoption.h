// Windows adopted across processes: SetParent(foreign window, our window).
//
// The host keeps a stand-in record for the adopted window under the handle
// of the original, a child of its new parent: geometry, z-order, hit tests
// and painting order work on it as on any child. Messages sent or posted to
// the stand-in go to the owner (the notifications the host's layer makes
// while moving, showing or destroying the stand-in do not: a size or
// visibility change goes to the owner as a request to apply it, so the
// owner's procedure sees its own WM_SIZE/WM_SHOWWINDOW; the host's call
// returns once the owner's thread has applied it, as a sent message does,
// and a host thread waiting so still handles what is sent to its windows).
// The owner treats the
// adopted window as the root of its part of the tree, paints it on its own
// canvas and hands every painted area to the host through the host's shared
// surface of the stand-in (SurfaceShare.h), which the host composes like
// any foreign picture and again whenever it repaints the stand-in.
//
// The host's end (destroying its window, or its process ending) leaves the
// owner's window alive, hidden and a top-level window of its owner again
// (GetParent 0); the owner sees IsWindow(host) false. The owner's end of its
// window, or its death, removes the stand-in.
#pragma once

#include "RemoteLink.h"

namespace winapi {

// Sent by the host to the owner's window thread: the size (lParam: width <<
// 32 | height) and visibility (wParam) the host gave the adopted window.
// Above every message a program uses, and handled by the layer, never by the
// window's procedure.
constexpr UINT kHostPlacement = 0x00010001;

// Host side. SetParent(foreign, host) for the window of process `owner`:
// the previous parent as the owner had it (the desktop for a top-level
// window), 0 when the owner refused or did not answer.
HWND AdoptForeignWindow(HWND foreign, DWORD owner, HWND host);
// SetParent(standIn, 0): the window goes back to its owner as a top-level
// window; gives the host it had.
HWND GiveBackAdopted(HWND standIn, DWORD owner);
// SetParent(standIn, another window of ours): tells the owner its new parent
// (the caller moves the stand-in).
void MoveStandIn(HWND standIn, DWORD owner, HWND newParent);
// A send to a stand-in (hub mutex not held).
bool SendToStandIn(HWND hwnd, DWORD owner, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                   LRESULT* result);
// A post to a stand-in: a button press gives the stand-in the focus here,
// so the keys that follow reach the owner too.
bool PostToStandIn(HWND hwnd, DWORD owner, UINT msg, WPARAM wParam, LPARAM lParam);
// The connection to `owner` ended: its stand-ins go.
void DropStandInsOf(DWORD owner);
// While one lives on a thread (SetWindowPos with SWP_ASYNCWINDOWPOS), the
// host tells the owner its placements without waiting for it.
class CAsyncPlacement {
 public:
  explicit CAsyncPlacement(bool async);
  ~CAsyncPlacement();
  CAsyncPlacement(const CAsyncPlacement&) = delete;
  CAsyncPlacement& operator=(const CAsyncPlacement&) = delete;

 private:
  bool async_;
};

// Owner side. Hands the painted `area` of an adopted window (the root of its
// canvas) to its host; false when `root` is not adopted.
bool PresentToHost(HWND root, const RECT& area);
// Our adopted window is being destroyed or given a parent of ours.
void EndAdoption(HWND hwnd);
// A key posted by the host to an adopted window goes to the focus window
// when that lies inside it.
HWND KeyTarget(HWND hwnd, UINT msg);
// kHostPlacement on the window's own thread: its procedure hears of the size
// and visibility as of any. Refused (0) from any process but the adopter.
LRESULT ApplyHostPlacement(HWND hwnd, UINT msg, WPARAM visible, LPARAM size);
// Our window adopted by a window that is gone: the adoption ends here now.
void ForgetGoneHost(HWND hwnd);

// Frames of both sides, on the connection thread; true when `reply` is to
// be written back.
bool HandleAdoptionFrame(DWORD peerPid, const RemoteFrame& frame, RemoteFrame* reply);
// A connection from process `peerPid` ended: when that process has ended
// too, so have the adoptions it made of our windows. Waits (bounded) for
// the process on the ending connection's thread.
void PeerLinkEnded(DWORD peerPid);

}  // namespace winapi
