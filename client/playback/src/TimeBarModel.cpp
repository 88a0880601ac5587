/*
 * Holds the state behind a time bar without drawing anything: the tracks, a centre time, a scale
 * level and the bounds of the scrollable time. Mouse, wheel and scroll input changes this state or
 * goes out as messages through post_; reported play times come back through SetTrackTime and
 * SetSyncTime. Resize supplies the geometry, and the conversions between pixels and seconds rest
 * on it, on level_ and on centre_. For 5 seconds after a seek both time setters ignore reports
 * near the old position, so the bar does not jump back.
 */
#include "playback/TimeBarModel.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <algorithm>

namespace {

uint32_t SystemNow() { return static_cast<uint32_t>(std::time(nullptr)); }

// The 32-bit count wraps after about 49.7 days; ticks are compared by unsigned subtraction, which
// stays right across the wrap.
uint32_t SteadyTick() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t FromLocal(std::tm tm) {
  // -1 makes mktime work out daylight saving for the changed date itself. It also carries an
  // overflowing day, so 31 January plus one becomes 1 February; a time it cannot represent gives
  // 0.
  tm.tm_isdst = -1;
  const time_t t = std::mktime(&tm);
  return t < 0 ? 0 : static_cast<uint32_t>(t);
}

std::tm ToLocal(uint32_t t) {
  const time_t tt = t;
  std::tm tm{};
  localtime_r(&tt, &tm);
  return tm;
}

uint32_t AbsDiff(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

const int TimeBarModel::kSecondsPerUnit[6] = {10, 60, 600, 3600, 10800, 86400};

// A time under 365 days after the epoch counts as unset and falls back to now, so a zero t gives
// today's midnight.
uint32_t TimeBarDayStart(uint32_t t, uint32_t now) {
  if (t < 31536000u) t = now;
  std::tm tm = ToLocal(t);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  return FromLocal(tm);
}

// Finds the first tick at or after t. Ticks count from local midnight; from level 5 on they are
// midnights themselves, found through the calendar because a local day need not have 86400
// seconds.
uint32_t TimeBarModel::FirstTick(uint32_t t, int level) {
  std::tm tm = ToLocal(t);
  if (level >= 5) {
    if (tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0) return t;
    tm.tm_mday += 1;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    return FromLocal(tm);
  }
  const uint32_t unit = static_cast<uint32_t>(kSecondsPerUnit[level < 0 ? 0 : level]);
  const uint32_t intoDay = static_cast<uint32_t>(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
  // With a unit of 600, 10:03:20 is 36200 s into the day, remainder 200, so 400 s are added and
  // the tick is 10:10:00. The outer modulo keeps a t already on a tick.
  return t + (unit - intoDay % unit) % unit;
}

TimeBarModel::TimeBarModel(PostSink post, Clock nowSeconds, Clock tickMs)
    : post_(std::move(post)),
      nowSeconds_(nowSeconds ? std::move(nowSeconds) : Clock(SystemNow)),
      tickMs_(tickMs ? std::move(tickMs) : Clock(SteadyTick)) {
  centre_ = TimeBarDayStart(Now(), Now());
  for (auto& track : tracks_) track.currentTime = centre_;
}

void TimeBarModel::ComputeGeometry(int width, int height) {
  client_ = {0, 0, width, height};
  area_ = {layout_.labelWidth, layout_.rulerHeight, width, height};
  if (area_.Width() % 2 != 0) area_.right -= 1;
  centreX_ = area_.left + area_.Width() / 2;
  // The whole units that fit are widened to share the rest: 800 pixels at 70 per unit give 11
  // units of 72. With no unit the span is 0, which the conversions test for.
  unitCount_ = area_.Width() > 0 ? area_.Width() / layout_.unitPixels : 0;
  if (unitCount_ > 0) unitWidth_ = area_.Width() / unitCount_;
}

void TimeBarModel::Resize(int width, int height) {
  ComputeGeometry(width, height);
  centre_ = TimeBarDayStart(Now(), Now());
  RecomputeBounds(true, true);
}

void TimeBarModel::SetTrackCount(int n) {
  if (n >= 1 && n <= kTimeBarMaxTracks) trackCount_ = n;
}

int TimeBarModel::GetBarHeight() const {
  return trackCount_ == 1 ? 50 : kTimeBarRulerHeight + 4 * kTimeBarRowHeight;
}

int TimeBarModel::GetTrackScrollRange() const { return (trackCount_ - 1) * kTimeBarRowHeight; }

int TimeBarModel::GetVisibleSpan() const { return unitCount_ * kSecondsPerUnit[level_]; }

int TimeBarModel::GetScrollPos() const {
  return static_cast<int>(static_cast<int64_t>(centre_) - GetVisibleSpan() / 2 - lower_);
}

// Joins the requested ranges of the shown tracks into one. begin and end stay untouched when it
// returns false, so callers set them first.
bool TimeBarModel::RequestedRangeOfAll(uint32_t& begin, uint32_t& end) const {
  bool any = false;
  for (int i = 0; i < trackCount_; ++i) {
    const TIMEBAR_TRACK& t = tracks_[i];
    if (t.requestedBegin == 0 || t.requestedEnd == 0) continue;
    if (!any || t.requestedBegin < begin) begin = t.requestedBegin;
    if (!any || t.requestedEnd > end) end = t.requestedEnd;
    any = true;
  }
  return any;
}

// The bounds leave one visible span on both sides of the requested days. With a span of 12 hours,
// a request from 10:00 to 11:00 gives noon of the day before to noon of the day after. They depend
// on the span, so a changed scale needs them anew.
void TimeBarModel::RecomputeBounds(bool moveCentre, bool post) {
  const uint32_t span = static_cast<uint32_t>(GetVisibleSpan());
  uint32_t begin = 0, end = 0;
  if (RequestedRangeOfAll(begin, end)) {
    lower_ = TimeBarDayStart(begin, Now()) - span;
    upper_ = TimeBarDayStart(end, Now()) + 86400 + span;
    if (moveCentre) centre_ = begin;
  } else {
    const uint32_t today = TimeBarDayStart(Now(), Now());
    lower_ = today - span / 2 - 86400;
    upper_ = today + span / 2;
  }
  if (post) post_(WM_TIMEBAR_RANGE, static_cast<intptr_t>(lower_), static_cast<intptr_t>(upper_));
}

void TimeBarModel::SetTrackRange(int index, uint32_t begin, uint32_t end) {
  if (IsValidTrack(index)) {
    tracks_[index].requestedBegin = begin;
    tracks_[index].requestedEnd = end;
  }
  RecomputeBounds(true, true);
}

void TimeBarModel::GetTrackRange(int index, uint32_t& begin, uint32_t& end) const {
  if (!IsValidTrack(index)) return;
  begin = tracks_[index].requestedBegin;
  end = tracks_[index].requestedEnd;
}

void TimeBarModel::GetTrackSpan(int index, uint32_t& begin, uint32_t& end) const {
  if (!IsValidTrack(index)) return;
  begin = tracks_[index].spanBegin;
  end = tracks_[index].spanEnd;
}

uint32_t TimeBarModel::GetTrackSpanBegin(int index) const {
  return IsValidTrack(index) ? tracks_[index].spanBegin : 0;
}

// Call SetTrackRange first: segments are clipped to the requested range, and a requestedEnd of 0
// would cut their ends to 0. A progress call keeps just the span and stores no segment.
void TimeBarModel::AddTrackSegment(int index, uint32_t begin, uint32_t end, int progress, int type) {
  if (!IsValidTrack(index)) return;
  TIMEBAR_TRACK& t = tracks_[index];
  if (progress) {
    t.progress = 1;
    t.spanBegin = begin;
    t.spanEnd = end;
    return;
  }
  if (begin < t.requestedBegin) begin = t.requestedBegin;
  if (end > t.requestedEnd) end = t.requestedEnd;
  if (t.spanBegin == 0) t.spanBegin = begin;
  if (t.spanEnd == 0) t.spanEnd = end;
  if (begin < t.spanBegin) {
    t.spanBegin = begin;
    t.currentTime = begin;
  }
  if (end > t.spanEnd) t.spanEnd = end;
  t.segments.push_back({begin, end, type});
}

void TimeBarModel::SetTrackActiveType(int index, int type) {
  if (IsValidTrack(index)) tracks_[index].activeType = type;
}

void TimeBarModel::ClearTrack(int index) {
  if (!IsValidTrack(index)) return;
  tracks_[index] = TIMEBAR_TRACK{};
  SetTrackRange(index, 0, 0);
}

void TimeBarModel::SetScaleLevel(int level) {
  if (level < 0 || level > 5) return;
  level_ = level;
  RecomputeBounds(false, false);
}

void TimeBarModel::SetTrackTime(int index, uint32_t t) {
  if (!IsValidTrack(index)) return;
  TIMEBAR_TRACK& track = tracks_[index];
  if (track.progress) {
    track.currentTime = t;
    return;
  }
  // For 5 seconds after a seek, reports that continue from the old position are dropped. With
  // previousTime 1000, a report of 1001 is ignored and remembered, so 1002 is ignored too.
  if (Tick() - lastSeekTick_ < 5000 && t - track.previousTime < 2) {
    track.previousTime = t;
    return;
  }
  if (t == 0) return;
  if (t < track.spanBegin) t = track.spanBegin;
  if (t > track.spanEnd) t = track.spanEnd;
  track.currentTime = t;
}

uint32_t TimeBarModel::GetTrackTime(int index) const {
  return IsValidTrack(index) ? tracks_[index].currentTime : 0;
}

void TimeBarModel::SetSyncTime(uint32_t t) {
  if (dragging_ || thumbHeld_) return;
  // The same guard as for one track, but for reports within 4 seconds either side of the position
  // before the seek.
  if (Tick() - lastSeekTick_ < 5000 && AbsDiff(t, preSeekTime_) < 5) {
    preSeekTime_ = t;
    return;
  }
  if (t < lower_ || t > upper_) return;
  centre_ = t;
  for (int i = 0; i < trackCount_; ++i) tracks_[i].currentTime = t;
}

uint32_t TimeBarModel::GetSyncTime() const { return syncMode_ ? centre_ : 0; }

void TimeBarModel::SetSyncMode(int mode) {
  syncMode_ = mode;
  // Leaving the synchronous mode starts the shown tracks from the common position.
  if (mode == 0)
    for (int i = 0; i < trackCount_; ++i) tracks_[i].currentTime = centre_;
}

void TimeBarModel::SetMarkMode(int mode) {
  markMode_ = mode;
  ClearTrackMark(-1);
}

void TimeBarModel::ClearTrackMark(int index) {
  if (index == -1) {
    for (int i = 0; i < trackCount_; ++i) tracks_[i].markBegin = tracks_[i].markEnd = 0;
  } else if (IsValidTrack(index)) {
    tracks_[index].markBegin = tracks_[index].markEnd = 0;
  }
}

int TimeBarModel::GetTrackMark(int index, uint32_t& begin, uint32_t& end) const {
  if (!markMode_ || !IsValidTrack(index)) return 0;
  begin = tracks_[index].markBegin;
  end = tracks_[index].markEnd;
  return begin != 0 && end != 0 ? 1 : 0;
}

void TimeBarModel::SwapTracks(int a, int b) {
  if (a < 0 || a >= kTimeBarMaxTracks || b < 0 || b >= kTimeBarMaxTracks) return;
  std::swap(tracks_[a], tracks_[b]);
}

// Returns 0 for a time out of view. With 800 pixels for 43200 s, a time 10800 s after the centre
// lands 200 pixels right of centreX_.
int TimeBarModel::TimeToX(uint32_t t) const {
  const int span = GetVisibleSpan();
  if (span <= 0 || t < VisibleBegin() || t > VisibleEnd()) return 0;
  const double distance = static_cast<double>(AbsDiff(t, centre_));
  const int offset = static_cast<int>(area_.Width() * (distance / span));
  return t > centre_ ? centreX_ + offset : centreX_ - offset;
}

uint32_t TimeBarModel::XToTime(int x) const {
  const int span = GetVisibleSpan();
  if (x <= area_.left) return VisibleBegin();
  if (x >= client_.right) return VisibleEnd();
  if (span <= 0 || area_.Width() <= 0) return centre_;
  const double share = static_cast<double>(x - centreX_) / area_.Width();
  return static_cast<uint32_t>(static_cast<int64_t>(centre_) + static_cast<int64_t>(share * span));
}

int TimeBarModel::TrackAt(int y) const {
  if (layout_.oneTrack) return 0;
  return vOffset_ / kTimeBarRowHeight + (y - kTimeBarRulerHeight) / kTimeBarRowHeight;
}

// Signed 64-bit sums let the half span be subtracted without wrapping. The edges of the view, not
// just its centre, are kept inside the bounds.
uint32_t TimeBarModel::ClampCentre(int64_t centre) const {
  const int64_t half = GetVisibleSpan() / 2;
  if (centre + half > static_cast<int64_t>(upper_)) centre = static_cast<int64_t>(upper_) - half;
  else if (centre - half < static_cast<int64_t>(lower_)) centre = static_cast<int64_t>(lower_) + half;
  return centre < 0 ? 0 : static_cast<uint32_t>(centre);
}

void TimeBarModel::PostSeekIfInRange() {
  uint32_t begin = 0, end = 0;
  if (RequestedRangeOfAll(begin, end) && begin < centre_ && centre_ < end)
    post_(WM_TIMEBAR_SEEK, static_cast<intptr_t>(centre_), -1);
}

// What a drag needs is taken at the press, and moves are computed from it. In mark mode a press
// within 3 pixels of a mark's edge picks up that edge; when both are that near, the end wins
// because it is tested last.
bool TimeBarModel::OnLButtonDown(int x, int y) {
  dragging_ = pressed_ = true;
  centreAtPress_ = centre_;
  xAtPress_ = x;
  timeAtPress_ = XToTime(x);
  selected_ = TrackAt(y);
  preSeekTime_ = centre_;
  post_(WM_SELECT_CELL, 0, selected_);
  if (markMode_ && IsValidTrack(selected_)) {
    const TIMEBAR_TRACK& t = tracks_[selected_];
    if (std::abs(TimeToX(t.markBegin) - x) <= 3) {
      editTrack_ = selected_;
      editEdge_ = 0;
    }
    if (std::abs(TimeToX(t.markEnd) - x) <= 3) {
      editTrack_ = selected_;
      editEdge_ = 1;
    }
  }
  return true;
}

// An edge dragged past the other one changes places with it: the begin of a mark from 100 to 200
// dragged to 250 gives 200 to 250, and the drag goes on with the end. With no edge picked up, the
// mark runs between the press and the pointer in either direction.
void TimeBarModel::UpdateMark(int x) {
  if (!IsValidTrack(selected_)) return;
  TIMEBAR_TRACK& track = tracks_[selected_];
  const uint32_t t = XToTime(x);
  if (editTrack_ == selected_ && editEdge_ == 0) {
    if (t < track.markEnd) {
      track.markBegin = t;
    } else {
      track.markBegin = track.markEnd;
      track.markEnd = t;
      editEdge_ = 1;
    }
  } else if (editTrack_ == selected_ && editEdge_ == 1) {
    if (t > track.markBegin) {
      track.markEnd = t;
    } else {
      track.markEnd = track.markBegin;
      track.markBegin = t;
      editEdge_ = 0;
    }
  } else {
    track.markBegin = std::min(t, timeAtPress_);
    track.markEnd = std::max(t, timeAtPress_);
  }
}

bool TimeBarModel::OnMouseMove(int x, int /*y*/) {
  if (!dragging_) {
    if (syncMode_) return false;
    const uint32_t t = XToTime(x);
    const bool changed = t != hover_;
    hover_ = t;
    return changed;
  }
  if (x < area_.left || x > area_.right) return false;
  if (markMode_) {
    UpdateMark(x);
  } else {
    // Dragging left shows later times: 100 pixels left on 800 pixels for 43200 s moves the centre
    // 5400 s on. Counting from the press keeps rounding errors from adding up.
    const double share = static_cast<double>(xAtPress_ - x) / (area_.Width() > 0 ? area_.Width() : 1);
    centre_ = ClampCentre(static_cast<int64_t>(centreAtPress_) + static_cast<int64_t>(share * GetVisibleSpan()));
    post_(WM_TIMEBAR_SCROLL, GetScrollPos(), 0);
  }
  return true;
}

bool TimeBarModel::OnLButtonUp(int x, int /*y*/) {
  if (!pressed_) return false;
  pressed_ = dragging_ = false;
  thumbHeld_ = 0;
  // Up to 3 pixels of movement count as a click and end here without a seek.
  if (std::abs(x - xAtPress_) <= 3) {
    editTrack_ = editEdge_ = -1;
    return false;
  }
  if (syncMode_ && centre_ - centreAtPress_ > 5u) {
    uint32_t begin = 0, end = 0;
    if (RequestedRangeOfAll(begin, end) && begin < centre_ && centre_ < end) {
      lastSeekTick_ = Tick();
      post_(WM_TIMEBAR_SEEK, static_cast<intptr_t>(centre_), -1);
    }
  }
  if (markMode_ && IsValidTrack(selected_)) UpdateMark(x);
  if (IsValidTrack(selected_)) {
    TIMEBAR_TRACK& t = tracks_[selected_];
    if (t.markBegin > t.spanEnd || t.markEnd < t.spanBegin) t.markBegin = t.markEnd = 0;
  }
  editTrack_ = editEdge_ = -1;
  return true;
}

bool TimeBarModel::OnLButtonDblClk(int x, int y) {
  const int index = TrackAt(y);
  if (x < area_.left || x > area_.right || index < 0 || index >= kTimeBarMaxTracks) return false;
  TIMEBAR_TRACK& track = tracks_[index];
  if (track.progress) {
    // A progress track is not placed by clock time: the share of the width is taken of spanEnd, so
    // 200 of 800 pixels with spanEnd 600 asks for 150.
    const double share = static_cast<double>(x - area_.left) / (area_.Width() > 0 ? area_.Width() : 1);
    post_(WM_TIMEBAR_SEEK_FILE, static_cast<intptr_t>(share * track.spanEnd), index);
    return false;
  }
  const uint32_t t = XToTime(x);
  if (syncMode_) {
    preSeekTime_ = centre_;
    lastSeekTick_ = Tick();
    centre_ = ClampCentre(t);
    post_(WM_TIMEBAR_SCROLL, GetScrollPos(), 0);
    PostSeekIfInRange();
    return true;
  }
  if (!(track.spanBegin < t && t < track.spanEnd)) return false;
  track.previousTime = track.currentTime;
  track.currentTime = t;
  lastSeekTick_ = Tick();
  post_(WM_TIMEBAR_SEEK, static_cast<intptr_t>(t), index);
  return true;
}

TimeBarModel::MenuChoice TimeBarModel::OnRButtonDown(int x, int y) {
  selected_ = TrackAt(y);
  preSeekTime_ = centre_;
  post_(WM_SELECT_CELL, 0, selected_);
  MenuChoice choice;
  if (!IsValidTrack(selected_)) return choice;
  const TIMEBAR_TRACK& t = tracks_[selected_];
  if (t.requestedBegin == 0 && t.requestedEnd == 0) return choice;
  const bool insideMark = x >= TimeToX(t.markBegin) && x <= TimeToX(t.markEnd);
  if (insideMark) choice.item0 = false;
  else choice.item1 = false;
  choice.show = true;
  return choice;
}

void TimeBarModel::OnMenuCommand(int id) {
  if (id == 501) post_(WM_TIMEBAR_TOOL, 1, selected_);
  else if (id == 502) post_(WM_TIMEBAR_TOOL, 2, selected_);
}

int TimeBarModel::OnMouseWheel(int delta) {
  const uint32_t now = Tick();
  if (now - lastWheelTick_ < 50) return 0;
  lastWheelTick_ = now;
  // The cast restores the sign of a 16-bit delta passed unsigned: 65416 becomes -120.
  post_(WM_TIMEBAR_WHEEL, static_cast<int16_t>(delta), 0);
  return 1;
}

// A tracking of -1 leaves thumbHeld_ as it is, other values set it; a position with no thumb held
// is ignored. While it is held, SetSyncTime does not move the centre.
void TimeBarModel::OnScrollPos(int position, int tracking) {
  if (tracking != -1) thumbHeld_ = tracking;
  if (!thumbHeld_) return;
  const uint32_t centre = static_cast<uint32_t>(static_cast<int64_t>(position) + lower_ + GetVisibleSpan() / 2);
  if (centre == centre_) return;
  centre_ = centre;
  if (syncMode_) {
    post_(WM_TIMEBAR_SCROLL, GetScrollPos(), 0);
    PostSeekIfInRange();
  }
}
