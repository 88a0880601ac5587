/*
 * Enlarges the dialog so that buttons fit beside a small splice area. Create keeps the cells'
 * rectangle and makes a larger window, and Arrange later divides that window into the frame and
 * the button strip.
 */
#include "CSpliceWndSmall.h"

#include <algorithm>

#include "solvind32/Solvind32.h"

bool CSpliceWndSmall::Create(HWND parent, const RECT& rect) {
  // Stored before the base call, because size messages during creation reach Arrange, which reads
  // it.
  m_splice = rect;
  // Cells of 100 x 50 give a window of 160 x 80. The frame stays 100 x 50 and the buttons start at
  // y 53.
  const int width = std::max<int>(rect.right - rect.left, kMinWidth);
  const int height = rect.bottom - rect.top + kStrip;
  const RECT r{rect.left, rect.top, rect.left + width, rect.top + height};
  return CSpliceWnd::Create(parent, r);
}

// The splice frame keeps the cells' width; the buttons sit in the strip.
void CSpliceWndSmall::Arrange(int width, int height) {
  if (m_form == nullptr) return;
  if (CSkinCtrl* frame = SkinForm_FindControl(m_form, SKIN_FIND_CONTROL, "fmSplice", true)) {
    SkinCtrl_SetPosition(frame, SKIN_POSITION{0, 0, m_splice.right - m_splice.left, height - kStrip});
  }
  if (m_ok) SkinCtrl_SetPosition(m_ok, SKIN_POSITION{width / 2 - 64, height - 27, 60, 24});
  if (m_cancel) SkinCtrl_SetPosition(m_cancel, SKIN_POSITION{width / 2 + 4, height - 27, 60, 24});
  SkinForm_Repaint(m_form);
}
