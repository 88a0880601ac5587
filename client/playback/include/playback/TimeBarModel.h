// What the playback time bar knows and decides, without a window: the
// tracks, the scale, the geometry, the time/pixel mapping, the scroll
// bounds, the filters for worker reports that predate a seek, and the mouse
// rules. Every decision for the owner goes out through the post sink; the
// window (CPlayBackTimeBar) paints from this state and turns its messages
// into the calls below.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

constexpr unsigned WM_SELECT_CELL = 11024;
constexpr unsigned WM_TIMEBAR_RANGE = 11031;
constexpr unsigned WM_TIMEBAR_SCROLL = 11032;
constexpr unsigned WM_TIMEBAR_SEEK = 11040;
constexpr unsigned WM_TIMEBAR_WHEEL = 11049;
constexpr unsigned WM_TIMEBAR_SEEK_FILE = 11054;
constexpr unsigned WM_TIMEBAR_TOOL = 11076;

constexpr int kTimeBarMaxTracks = 25;
constexpr int kTimeBarRulerHeight = 35;
constexpr int kTimeBarRowHeight = 15;
constexpr int kTimeBarLabelWidth = 15;
constexpr int kTimeBarUnitPixels = 80;

struct TIMEBAR_SEGMENT {
  uint32_t begin = 0;
  uint32_t end = 0;
  int type = -1;
};

struct TIMEBAR_TRACK {
  std::vector<TIMEBAR_SEGMENT> segments;
  uint32_t currentTime = 0;
  uint32_t requestedBegin = 0, requestedEnd = 0;
  uint32_t spanBegin = 0, spanEnd = 0;
  uint32_t previousTime = 0;
  uint32_t markBegin = 0, markEnd = 0;
  int progress = 0;
  int activeType = -1;
};

// The bar's proportions: the full bar keeps a label column and rows of its
// own; a one-track bar has none and its whole body is the track.
struct TimeBarLayout {
  int rulerHeight = kTimeBarRulerHeight;
  int labelWidth = kTimeBarLabelWidth;
  int unitPixels = kTimeBarUnitPixels;
  bool oneTrack = false;
};

struct TimeBarRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
};

// Local midnight of the day of t; a t below one year of seconds stands for
// `now`. Never before 1970.
uint32_t TimeBarDayStart(uint32_t t, uint32_t now);

class TimeBarModel {
 public:
  using PostSink = std::function<void(unsigned msg, intptr_t wParam, intptr_t lParam)>;
  using Clock = std::function<uint32_t()>;

  // `nowSeconds` gives the calendar time, `tickMs` the millisecond tick of
  // the seek and wheel rules; both are the system's unless a test sets them.
  TimeBarModel(PostSink post, Clock nowSeconds = {}, Clock tickMs = {});

  // The menu positions a right click leaves enabled, and whether it shows.
  struct MenuChoice {
    bool show = false;
    bool item0 = true;
    bool item1 = true;
  };

  static const int kSecondsPerUnit[6];
  // The first ruler tick at or after t at the level, in local time.
  static uint32_t FirstTick(uint32_t t, int level);

  void SetLayout(const TimeBarLayout& layout) { layout_ = layout; }
  void Resize(int width, int height);
  void SetTrackCount(int n);
  int GetTrackCount() const { return trackCount_; }
  int GetBarHeight() const;
  int GetTrackScrollRange() const;
  void SetSelectedTrack(int index) { selected_ = index; }
  int GetSelectedTrack() const { return selected_; }
  void SetTrackScrollPos(int pixels) { vOffset_ = pixels; }
  int GetTrackScrollPos() const { return vOffset_; }
  void OnScrollPos(int position, int tracking);
  int GetScrollPos() const;
  int GetVisibleSpan() const;
  void SetTrackRange(int index, uint32_t begin, uint32_t end);
  void GetTrackRange(int index, uint32_t& begin, uint32_t& end) const;
  void GetTrackSpan(int index, uint32_t& begin, uint32_t& end) const;
  uint32_t GetTrackSpanBegin(int index) const;
  void AddTrackSegment(int index, uint32_t begin, uint32_t end, int progress, int type);
  void SetTrackActiveType(int index, int type);
  void ClearTrack(int index);
  void SetScaleLevel(int level);
  int GetScaleLevel() const { return level_; }
  void SetTrackTime(int index, uint32_t t);
  uint32_t GetTrackTime(int index) const;
  void SetSyncTime(uint32_t t);
  uint32_t GetSyncTime() const;
  void SetSyncMode(int mode);
  int GetSyncMode() const { return syncMode_; }
  void SetMarkMode(int mode);
  int GetMarkMode() const { return markMode_; }
  void ClearTrackMark(int index);
  int GetTrackMark(int index, uint32_t& begin, uint32_t& end) const;
  void SwapTracks(int a, int b);
  // A seek the owner sent by itself: reports of the next 5000 ms go through
  // the stale-report filters.
  void MarkUserSeek() { lastSeekTick_ = Tick(); }
  const TIMEBAR_TRACK& Track(int index) const { return tracks_[index]; }
  bool IsValidTrack(int index) const { return index >= 0 && index < trackCount_; }

  // Mapping and geometry.
  int TimeToX(uint32_t t) const;
  uint32_t XToTime(int x) const;
  uint32_t Centre() const { return centre_; }
  int CentreX() const { return centreX_; }
  int UnitWidth() const { return unitWidth_; }
  const TimeBarRect& Client() const { return client_; }
  const TimeBarRect& TrackArea() const { return area_; }
  uint32_t LowerBound() const { return lower_; }
  uint32_t UpperBound() const { return upper_; }
  uint32_t VisibleBegin() const { return centre_ - static_cast<uint32_t>(GetVisibleSpan() / 2); }
  uint32_t VisibleEnd() const { return centre_ + static_cast<uint32_t>(GetVisibleSpan() / 2); }
  int TrackAt(int y) const;
  int EditedMarkTrack() const { return editTrack_; }
  bool Dragging() const { return dragging_; }
  uint32_t HoverTime() const { return hover_; }
  void ResetHover() { hover_ = 0; }

  // Mouse rules. Each returns whether the bar needs repainting.
  bool OnLButtonDown(int x, int y);
  bool OnMouseMove(int x, int y);
  bool OnLButtonUp(int x, int y);
  bool OnLButtonDblClk(int x, int y);
  MenuChoice OnRButtonDown(int x, int y);
  void OnMenuCommand(int id);
  int OnMouseWheel(int delta);

 private:
  void ComputeGeometry(int width, int height);
  void RecomputeBounds(bool moveCentre, bool post);
  bool RequestedRangeOfAll(uint32_t& begin, uint32_t& end) const;
  uint32_t ClampCentre(int64_t centre) const;
  void UpdateMark(int x);
  void PostSeekIfInRange();
  uint32_t Now() const { return nowSeconds_(); }
  uint32_t Tick() const { return tickMs_(); }

  PostSink post_;
  Clock nowSeconds_;
  Clock tickMs_;

  TimeBarLayout layout_;
  TIMEBAR_TRACK tracks_[kTimeBarMaxTracks];
  int selected_ = 0;
  int level_ = 3;
  int syncMode_ = 1;
  uint32_t centre_ = 0;
  int unitWidth_ = 60;
  int unitCount_ = 0;
  int trackCount_ = 4;
  int vOffset_ = 0;
  TimeBarRect client_, area_;
  int centreX_ = 0;
  bool dragging_ = false;
  bool pressed_ = false;
  uint32_t centreAtPress_ = 0;
  int xAtPress_ = 0;
  uint32_t timeAtPress_ = 0;
  uint32_t lower_ = 0, upper_ = 0;
  int thumbHeld_ = 0;
  uint32_t lastSeekTick_ = 0;
  uint32_t preSeekTime_ = 0;
  uint32_t lastWheelTick_ = 0;
  int markMode_ = 0;
  int editTrack_ = -1;
  int editEdge_ = -1;
  uint32_t hover_ = 0;
};
