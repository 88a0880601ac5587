// CPlayBackTimeBar: the time bar along the bottom of the playback page, one
// track per cell. The rules live in TimeBarModel; this window paints the
// model double-buffered, feeds it the mouse and posts its decisions to the
// parent window.
#pragma once

#include <cstdint>

#include "mfc/afxwin.h"
#include "playback/TimeBarModel.h"

class CSkinMenu;

// Construction makes no window. The owner's operations act on model_ whether or not a window
// exists, so tracks, range and scale can be set before CreateBar; only the repaint depends on the
// window.
class CPlayBackTimeBar : public CWnd {
 public:
  CPlayBackTimeBar();
  ~CPlayBackTimeBar() override;

  BOOL CreateBar(CWnd* parent, const RECT& rect, UINT id);

  // The owner's operations; each repaints what it changes.
  void SetTrackCount(int n) { Change([&] { model_.SetTrackCount(n); }); }
  int GetBarHeight() const { return model_.GetBarHeight(); }
  int GetTrackScrollRange() const { return model_.GetTrackScrollRange(); }
  void SetSelectedTrack(int index) { Change([&] { model_.SetSelectedTrack(index); }); }
  void SetTrackScrollPos(int pixels) { Change([&] { model_.SetTrackScrollPos(pixels); }); }
  void OnScrollPos(int position, int tracking) { Change([&] { model_.OnScrollPos(position, tracking); }); }
  int GetScrollPos() const { return model_.GetScrollPos(); }
  int GetVisibleSpan() const { return model_.GetVisibleSpan(); }
  void SetTrackRange(int index, uint32_t begin, uint32_t end) {
    Change([&] { model_.SetTrackRange(index, begin, end); });
  }
  void GetTrackRange(int index, uint32_t& begin, uint32_t& end) const { model_.GetTrackRange(index, begin, end); }
  void GetTrackSpan(int index, uint32_t& begin, uint32_t& end) const { model_.GetTrackSpan(index, begin, end); }
  uint32_t GetTrackSpanBegin(int index) const { return model_.GetTrackSpanBegin(index); }
  void AddTrackSegment(int index, uint32_t begin, uint32_t end, int progress, int type) {
    Change([&] { model_.AddTrackSegment(index, begin, end, progress, type); });
  }
  // Goes straight to the model without Change, so this call alone requests no repaint; the new
  // type can show only once something else invalidates the bar.
  void SetTrackActiveType(int index, int type) { model_.SetTrackActiveType(index, type); }
  void ClearTrack(int index) { Change([&] { model_.ClearTrack(index); }); }
  void SetScaleLevel(int level) { Change([&] { model_.SetScaleLevel(level); }); }
  void SetTrackTime(int index, uint32_t t) { Change([&] { model_.SetTrackTime(index, t); }); }
  uint32_t GetTrackTime(int index) const { return model_.GetTrackTime(index); }
  void SetSyncTime(uint32_t t) { Change([&] { model_.SetSyncTime(t); }); }
  uint32_t GetSyncTime() const { return model_.GetSyncTime(); }
  void SetSyncMode(int mode) { Change([&] { model_.SetSyncMode(mode); }); }
  void SetMarkMode(int mode) { Change([&] { model_.SetMarkMode(mode); }); }
  void ClearTrackMark(int index) { Change([&] { model_.ClearTrackMark(index); }); }
  int GetTrackMark(int index, uint32_t& begin, uint32_t& end) const {
    return model_.GetTrackMark(index, begin, end);
  }
  void SwapTracks(int a, int b) { Change([&] { model_.SwapTracks(a, b); }); }
  // Stores the current tick in the model, and the 5000 ms filter period counts from it, so call
  // this at the moment the seek is sent. No repaint is requested.
  void MarkUserSeek() { model_.MarkUserSeek(); }
  int TimeToX(uint32_t t) const { return model_.TimeToX(t); }
  uint32_t XToTime(int x) const { return model_.XToTime(x); }
  // Read-only on purpose: a change made past the methods above would miss the Invalidate in
  // Change.
  const TimeBarModel& Model() const { return model_; }

 protected:
  // The handlers below are not virtual overrides. Messages reach them only through the message
  // map, so a new handler also needs an entry there.
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(HDC hdc);
  void OnPaint();
  void OnLButtonDown(UINT flags, POINT pt);
  void OnLButtonUp(UINT flags, POINT pt);
  void OnLButtonDblClk(UINT flags, POINT pt);
  void OnMouseMove(UINT flags, POINT pt);
  void OnRButtonDown(UINT flags, POINT pt);
  LRESULT OnMouseWheelMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnMenuCommandMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Runs the change before returning, which is why the callers' lambdas may capture their
  // parameters by reference; keeping one for later would leave those references dangling.
  template <typename F>
  void Change(F&& change) {
    change();
    // Invalidate only marks the client area, so several operations in a row can end in a single
    // WM_PAINT. FALSE skips the background erase, which the double-buffered painting does not
    // need.
    if (m_hWnd != 0) Invalidate(FALSE);
  }
  // Has the parameters of TimeBarModel::PostSink, the route by which the model's decisions leave
  // it.
  void Post(unsigned msg, intptr_t wParam, intptr_t lParam);
  void Paint(HDC dc);
  void PaintRuler(HDC dc);
  void PaintRow(HDC dc, int y, int index);
  void PaintSegments(HDC dc, int y, const TIMEBAR_TRACK& track);
  void PaintMark(HDC dc, int y, int index, const TIMEBAR_TRACK& track);
  void PaintPosition(HDC dc, int y, const TIMEBAR_TRACK& track);

  // Has no default constructor: the bar's constructor must hand it a post sink, while both clocks
  // may be left out.
  TimeBarModel model_;
  CSkinMenu* menu_ = nullptr;  // "PopupMenuNuvesk" of the skin, or none
  // Plain GDI handles, 0 until created. They have no destructor, so each one created needs its own
  // DeleteObject.
  HFONT fontA_ = 0, fontB_ = 0;
  HPEN rulerPen_ = 0, centrePen_ = 0, trackPen_ = 0, markPen_ = 0, editPen_ = 0;
};
