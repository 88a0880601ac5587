// A layout owner that records every message the model sends or posts, in
// order, and answers plan-number requests like the process-wide plan would.
#pragma once

#include <vector>

#include "wall_layout/LayoutMessages.h"
#include "wall_layout/LayoutOwner.h"

struct OwnerMessage {
  bool sent;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  RECT rect;  // the rectangle of WM_LAYOUT_CRUISE_OPEN, read during the call

  bool operator==(const OwnerMessage& o) const {
    return sent == o.sent && msg == o.msg && wParam == o.wParam && lParam == o.lParam;
  }
};

inline OwnerMessage Sent(UINT msg, WPARAM w, LPARAM l) { return {true, msg, w, l, {}}; }
inline OwnerMessage Posted(UINT msg, WPARAM w, LPARAM l) { return {false, msg, w, l, {}}; }

class RecordingOwner : public LayoutOwner {
 public:
  LRESULT SendToWindow(UINT msg, WPARAM wParam, LPARAM lParam) override {
    OwnerMessage m{true, msg, wParam, lParam, {}};
    if (msg == WM_LAYOUT_CRUISE_OPEN) m.rect = *reinterpret_cast<const RECT*>(lParam);
    messages.push_back(m);
    if (msg == WM_LAYOUT_PLAN_ADD) return planReply >= 0 ? planReply++ : planReply;
    return 0;
  }
  void PostToWindow(UINT msg, WPARAM wParam, LPARAM lParam) override {
    messages.push_back({false, msg, wParam, lParam, {}});
  }
  bool IsJoinedToCyclePlan() const override { return joined; }

  // The next number handed out for WM_LAYOUT_PLAN_ADD; negative refuses.
  LRESULT planReply = 0;
  bool joined = false;
  std::vector<OwnerMessage> messages;
};

#include <ostream>

inline void PrintTo(const OwnerMessage& m, std::ostream* os) {
  *os << (m.sent ? "sent 0x" : "posted 0x") << std::hex << m.msg << std::dec << " (" << m.wParam << ", "
      << m.lParam << ")";
}
