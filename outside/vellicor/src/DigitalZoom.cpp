#include "DigitalZoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gorsuth/gorsuth.h"

namespace {

// One side of the region shown after a wheel step: `share` of the picture
// wide, with the picture's point at `at` (0..1 of the window) under the
// pointer as before, moved back inside the picture.
void Scale(double& low, double& high, double at, double share) {
  const double point = low + at * (high - low);
  if (share >= 1 - 1e-9) {  // steps out and in again may miss the whole by a rounding
    low = 0;
    high = 1;
    return;
  }
  low = std::clamp(point - at * share, 0.0, 1.0 - share);
  high = low + share;
}

}  // namespace

void CDigitalZoom::Apply(const DIGITAL_ZOOM_PARAM& record) {
  if (record.mode == 0 || record.mode == 1) {
    Reset();
    return;
  }
  if (record.width <= 0 || record.height <= 0) return;
  const int x = std::clamp(record.x, 0, record.width);
  const int y = std::clamp(record.y, 0, record.height);
  switch (record.mode) {
    case 2:
      m_pressed = true;
      m_pressedOn = m_region;
      m_pressX = x;
      m_pressY = y;
      return;
    case 3: {
      if (!m_pressed) return;
      if (std::abs(x - m_pressX) < kLeastDrag || std::abs(y - m_pressY) < kLeastDrag) {
        m_region = m_pressedOn;
        return;
      }
      // The window shows the region pressed on over its whole client area.
      const ZOOM_REGION& on = m_pressedOn;
      const double w = on.right - on.left, h = on.bottom - on.top;
      const double width = record.width, height = record.height;
      // A press given in another window size than the drag stays inside it.
      const int pressX = std::min(m_pressX, record.width), pressY = std::min(m_pressY, record.height);
      m_region.left = on.left + w * std::min(x, pressX) / width;
      m_region.right = on.left + w * std::max(x, pressX) / width;
      m_region.top = on.top + h * std::min(y, pressY) / height;
      m_region.bottom = on.top + h * std::max(y, pressY) / height;
      // Too small a part to be shown or stepped out of again: the last part stays.
      if (m_region.right - m_region.left < kLeastShare / 16 || m_region.bottom - m_region.top < kLeastShare / 16)
        m_region = on;
      return;
    }
    case 4: Wheel(double(x) / record.width, double(y) / record.height, kWheelStep); return;
    case 5: Wheel(double(x) / record.width, double(y) / record.height, 1 / kWheelStep); return;
    default: return;
  }
}

void CDigitalZoom::Wheel(double x, double y, double factor) {
  const double w = m_region.right - m_region.left, h = m_region.bottom - m_region.top;
  // Closer stops at the least share (a smaller dragged region stays as it is).
  const auto share = [factor](double now) {
    return factor < 1 ? std::max(now * factor, std::min(now, kLeastShare)) : now * factor;
  };
  Scale(m_region.left, m_region.right, x, share(w));
  Scale(m_region.top, m_region.bottom, y, share(h));
  if (m_region.Whole()) m_region = ZOOM_REGION();
}

void ShowOnPort(int32_t port, const ZOOM_REGION& region) {
  if (port < 0) return;
  const auto part = [](double share) { return static_cast<int32_t>(std::lround(std::clamp(share, 0.0, 1.0) * 10000)); };
  DB33_Tuvesk_SetShownPart(port, part(region.left), part(region.top), part(region.right), part(region.bottom));
  DB33_Tuvesk_RefreshPlay(port);
}
