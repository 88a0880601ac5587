// The compact player's time bar: one track, the synchronous rules of the
// playback page's bar (TimeBarModel) in compact proportions and fixed
// colours. It tells its parent (the time panel) the centre time and seeks.
#pragma once

#include <cstdint>

#include "mfc/afxwin.h"
#include "playback/TimeBarModel.h"

constexpr unsigned WM_TIMEBAR_TIME = 11072;

class CMiniPlayTimeBar : public CWnd {
 public:
  static constexpr UINT kId = 4104;
  static constexpr int kRulerHeight = 20;
  static constexpr int kUnitPixels = 70;
  static constexpr int kEdgeGrip = 5;

  CMiniPlayTimeBar();
  ~CMiniPlayTimeBar() override;

  BOOL CreateBar(CWnd* parent);

  void SetRange(uint32_t begin, uint32_t end);
  void Clear();
  void AddSegment(uint32_t begin, uint32_t end, int type);
  void SetActiveType(int type) { model_.SetTrackActiveType(0, type); }
  void SetScaleLevel(int level);
  void SetTime(uint32_t t);
  uint32_t GetCentreTime() const { return model_.Centre(); }
  uint32_t GetSpanBegin() const { return model_.GetTrackSpanBegin(0); }
  void SetMarkMode(int mode);
  int GetMark(uint32_t& begin, uint32_t& end) const { return model_.GetTrackMark(0, begin, end); }
  // A seek sent by the player itself: reports of the next 5000 ms that
  // predate it are filtered.
  void MarkUserSeek() { model_.MarkUserSeek(); }
  const TimeBarModel& Model() const { return model_; }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(HDC hdc);
  void OnPaint();
  void OnLButtonDown(UINT flags, POINT pt);
  void OnLButtonUp(UINT flags, POINT pt);
  void OnLButtonDblClk(UINT flags, POINT pt);
  void OnMouseMove(UINT flags, POINT pt);
  LRESULT OnMouseWheelMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void Post(unsigned msg, intptr_t wParam, intptr_t lParam);
  void PostCentre();
  static void PostToMain(UINT message);
  void Paint(HDC dc);
  void PaintRuler(HDC dc);
  void PaintSegments(HDC dc);
  void PaintMark(HDC dc);

  TimeBarModel model_;
  bool pressed_ = false;
  HFONT font_ = 0;
  HPEN rulerPen_ = 0, centrePen_ = 0, markPen_ = 0;
};
