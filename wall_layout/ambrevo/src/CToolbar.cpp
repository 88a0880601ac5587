/*
 * Runs the skinned play toolbar and reports the user's actions to the target window. WM_CREATE
 * builds the form, and Place later fits the controls to the band and shows the window. The speed
 * is kept as a table value while the slider holds an index into kSpeeds, with PositionOf and
 * AtPosition converting between them. SetPlayState and SetSpeed change the display only and post
 * nothing; user input goes out through Post.
 */
#include "CToolbar.h"

#include "LayoutHandles.h"
#include "LayoutVariant.h"
#include "polvenna/Polvenna.h"
#include "solvind32/Solvind32.h"
#include "wall_layout/LayoutMessages.h"

namespace {

// The order is the slider's order, and a negative value is a fraction: -4 is 1/4. kSpeedCount must
// match the entries and kNormalPosition must point to the value 1.
constexpr CToolbar::Speed kSpeeds[] = {{-8, "1/8"}, {-4, "1/4"}, {-2, "1/2"}, {1, "1X"},
                                       {2, "2X"},   {4, "4X"},   {8, "8X"}};
constexpr int kSpeedCount = 7;
constexpr int kNormalPosition = 3;

// The values index both text arrays in SetLabel, so all three must keep the same order.
enum Label { kStopLabel, kPauseLabel, kPlayLabel };

// The earlier build's fixed texts are UTF-8 here; the keys' texts come in
// the skin's own code page.
void SetLabel(CSkinCtrl* ctrl, Label label) {
  static constexpr const char* kKeys[] = {"LAN_TOOLBAR_CLOSE", "LAN_TOOLBAR_PAUSE", "LAN_TOOLBAR_PLAY"};
  static constexpr const char* kFixed[] = {"停止", "暂停", "播放"};
  if (ctrl == nullptr) return;
  if (LayoutVariant::kEarlierToolbar) {
    SkinCtrl_SetTooltip(ctrl, kFixed[label], 65001);
  } else {
    SkinCtrl_SetTooltip(ctrl, Polvenna_Text(kKeys[label]).c_str());
  }
}

}  // namespace

// An unknown value gives the same position as 1, so a caller that must tell them apart compares
// the table value, as SetSpeed does.
int CToolbar::PositionOf(int value) {
  for (int i = 0; i < kSpeedCount; ++i) {
    if (kSpeeds[i].value == value) return i;
  }
  return kNormalPosition;
}

const CToolbar::Speed* CToolbar::AtPosition(int position) {
  return position >= 0 && position < kSpeedCount ? &kSpeeds[position] : nullptr;
}

bool CToolbar::Create(HWND target, int id, const RECT& band, bool playback) {
  // The members are set before the window is made, because WM_CREATE arrives during creation and
  // SetUp reads m_playback.
  m_target = target;
  m_id = id;
  m_playback = playback;
  if (CWndBase::Create(target, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, band) == 0) return false;
  MoveWindow(band.left, band.top, band.right - band.left, band.bottom - band.top, FALSE);
  return true;
}

void CToolbar::SetUp() {
  CSkin* skin = LayoutHandles::Skin();
  // Without a skin or form the control pointers stay null, which is why later uses test them.
  if (skin == nullptr || (m_form = Skin_CreateForm(skin, "Toolbar", m_hWnd)) == nullptr) return;
  auto find = [&](const char* name) { return SkinForm_FindControl(m_form, SKIN_FIND_CONTROL, name, true); };
  m_stop = find("btnStop");
  m_play = find("ckPlay");
  m_frame = find("fmSpeed");
  m_slider = find("Speedbar");
  m_text = find("stSpeed");
  SetLabel(m_stop, kStopLabel);
  if (m_play) {
    // A new toolbar starts in the playing state at normal speed, matching m_speed.
    SkinCtrl_SetCheck(m_play, 1);
    SetLabel(m_play, kPauseLabel);
  }
  if (m_slider) {
    SkinSlider_SetRange(m_slider, 0, kSpeedCount - 1);
    SkinSlider_SetPos(m_slider, kNormalPosition);
  }
  if (m_text) SetCtrlText(m_text, "1X");
  m_speed = 1;
  if (!m_playback) {
    if (m_play) SkinCtrl_Show(m_play, false);
    if (m_frame) SkinCtrl_Show(m_frame, false);
  }
}

void CToolbar::Place(const RECT& band) {
  const int w = band.right - band.left;
  const int h = band.bottom - band.top;
  // A band too small for the toolbar hides it instead of placing it.
  if (h < kBandHeight || w < 30) {
    ShowWindow(SW_HIDE);
    return;
  }
  MoveWindow(band.left, band.top, w, h, TRUE);
  if (m_playback) {
    auto show = [](CSkinCtrl* c, bool on) {
      if (c) SkinCtrl_Show(c, on);
    };
    // Controls appear as the width allows: at 70 play is shown without the speed frame, at 100 the
    // frame joins it, and from 120 the slider does too.
    show(m_play, w >= 60);
    show(m_frame, w >= 80);
    show(m_slider, w >= 120);
    if (m_frame && w >= 80) {
      SKIN_POSITION p = SkinCtrl_GetPosition(m_frame);
      // The frame is 25 wide at a width of 100, 90 at 150, and stops growing at 120 from a width
      // of 180 on.
      p.width = w < 120 ? 25 : (w < 180 ? w - 60 : 120);
      SkinCtrl_SetPosition(m_frame, p);
      SkinForm_Repaint(m_form);
    }
    if (m_slider && !LayoutVariant::kEarlierToolbar) {
      SkinSlider_SetPos(m_slider, PositionOf(m_speed));
      SkinCtrl_Refresh(m_slider);
    }
  }
  ShowWindow(SW_SHOW);
}

bool CToolbar::SetPlayState(bool playing) {
  if (!m_playback || m_play == nullptr) return false;
  SkinCtrl_SetCheck(m_play, playing ? 1 : 0);
  SetLabel(m_play, playing ? kPauseLabel : kPlayLabel);
  return true;
}

bool CToolbar::SetSpeed(int value) {
  if (!m_playback) return false;
  if (value == m_speed) return true;
  const int position = PositionOf(value);
  // A speed of 3 is not in the table, so the position found holds 1, the values differ, and the
  // call fails with the old speed kept.
  if (kSpeeds[position].value != value) return false;
  m_speed = value;
  if (m_slider) SkinSlider_SetPos(m_slider, position);
  if (m_text) SetCtrlText(m_text, kSpeeds[position].text);
  return true;
}

bool CToolbar::GetSpeed(int& value) const {
  if (!m_playback) return false;
  value = m_speed;
  return true;
}

void CToolbar::Post(UINT message, LPARAM earlierValue) {
  // With kEarlierToolbar off, the value given by the caller is replaced by the window id. A speed
  // change then carries no speed, and the target can read it with GetSpeed through the toolbar
  // pointer in wParam.
  const LPARAM value = LayoutVariant::kEarlierToolbar ? earlierValue : m_id;
  if (m_target) ::PostMessageA(m_target, message, reinterpret_cast<WPARAM>(this), value);
}

// The skin toggles a check box before it reports the click, so the state
// read here is the one the user chose.
void CToolbar::OnClicked(CSkinCtrl* ctrl) {
  if (ctrl == nullptr) return;
  if (ctrl == m_play) {
    const bool checked = SkinCtrl_GetCheck(m_play) != 0;
    SetLabel(m_play, checked ? kPauseLabel : kPlayLabel);
    Post(checked ? WM_LAYOUT_TB_PAUSE : WM_LAYOUT_TB_PLAY);
  } else if (ctrl == m_stop) {
    Post(WM_LAYOUT_TB_STOP);
  }
}

void CToolbar::OnSlider(UINT message, CSkinCtrl* ctrl) {
  if (ctrl == nullptr || ctrl != m_slider) return;
  const Speed* speed = AtPosition(SkinSlider_GetPos(m_slider));
  if (speed == nullptr) return;
  // The speed and its text follow the slider while it is dragged, so GetSpeed can return a step
  // that has not been posted yet.
  m_speed = speed->value;
  if (m_text) SetCtrlText(m_text, speed->text);
  // Only the end of a drag is posted, so crossing several steps sends one speed message.
  if (message == WM_SKIN_SLIDER_MOVED) {
    Post(WM_LAYOUT_TB_SPEED, m_speed);
    if (!LayoutVariant::kEarlierToolbar) SetPlayState(true);
  }
}

LRESULT CToolbar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  switch (message) {
    case WM_CREATE:
      SetUp();
      break;
    case WM_SKIN_PRESSED:
      // Posted for a press on any control, whichever one it was, and ahead of what the click
      // itself may post.
      Post(WM_LAYOUT_TB_CLICK);
      return 0;
    case WM_SKIN_CLICKED:
      OnClicked(ctrl);
      return 0;
    case WM_SKIN_SLIDER_MOVING:
    case WM_SKIN_SLIDER_MOVED:
      OnSlider(message, ctrl);
      return 0;
    case WM_MOUSELEAVE:
      // Posted directly rather than through Post, so it carries neither the toolbar nor its id.
      if (m_target) ::PostMessageA(m_target, WM_LAYOUT_TB_LEAVE, 0, 0);
      break;
    default:
      break;
  }
  return CWndBase::HandleMessage(message, wParam, lParam);
}
