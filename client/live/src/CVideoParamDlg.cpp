/*
 * Drives the video parameter dialog from two tables, one tying each value to its slider, label and
 * default button, the other tying each page to its button, panel, switch and mask bit. The labels
 * are the values' source on reading: a slider move first updates its label, then the labels and
 * switches are read into m_param and the whole record goes to the play worker. In the other
 * direction, values set from outside or by a default button are written to m_param first and shown
 * from there. Closing hides the dialog, so its state remains.
 */
#include "live/CVideoParamDlg.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "solvind32/Solvind32.h"

namespace {

constexpr int kPlayWorker = 1;

// One value of VIDEO_PARAM_INFO (by its place among the eighteen ints), its
// slider, label and the default button of its group.
struct Field {
  int index;
  const char* slider;
  const char* label;
  const char* defaultButton;
};
// Indexes start at 1 because place 0 is effectMask. Rows that name the same default button are
// reset together: ButtonDefaultDehaze covers 8, 9 and 10.
constexpr Field kFields[] = {
    {1, "SliderVPColorBright", "StaticVPColorValuebright", "ButtonDefaultVPColor"},
    {2, "SliderVPColorContract", "StaticVPColorValuecontrast", "ButtonDefaultVPColor"},
    {3, "SliderVPColorColor", "StaticVPColorValuecolor", "ButtonDefaultVPColor"},
    {4, "SliderVPtoneScale", "StaticVPtoneScale", "ButtonDefaultVPEnhance"},
    {5, "SliderVPtoneGain", "StaticVPtoneGain", "ButtonDefaultVPEnhance"},
    {6, "SliderVPtoneGainOffset", "StaticVPGainOffset", "ButtonDefaultVPEnhance"},
    {7, "SliderVPtoneColor", "StaticVPtoneColor", "ButtonDefaultVPEnhance"},
    {8, "SliderVPDehazeLevel", "StaticVPDehazeValuebLevel", "ButtonDefaultDehaze"},
    {9, "SliderVPDehazeTrans", "StaticVPDehazeValuebTrans", "ButtonDefaultDehaze"},
    {10, "SliderVPDehazeBright", "StaticVPDehazeValueBright", "ButtonDefaultDehaze"},
    {11, "SliderVPdenoiseLevel", "StaticVPdenoiseLevel", "ButtonDefaultVPDenoise"},
    {12, "SliderVPusmAmount", "StaticVPusmAmount", "ButtonDefaultVPSharpen"},
    {13, "SliderVPusmRadius", "StaticVPusmRadius", "ButtonDefaultVPSharpen"},
    {14, "SliderVPusmThreshold", "StaticVPusmThreshold", "ButtonDefaultVPSharpen"},
    {15, "SliderVPDeblockLevel", "StaticVPDeblockLevel", "ButtonDefaultVPDeblock"},
    {16, "SliderVPlensWarp", "StaticVPlensWarp", "ButtonDefaultVPCameraAdj"},
    {17, "SliderVPlensZoom", "StaticVPlensZoom", "ButtonDefaultVPCameraAdj"},
};

struct Page {
  // Serves both as the page's bit in effectMask and as its identity in m_nPage, so it has to be a
  // distinct power of two.
  int bit;
  const char* button;
  const char* panel;
  const char* enableBox;  // null: always on
};
constexpr Page kPages[] = {
    {1, "VideoParamRBtnColor", "UIFormVPColor", nullptr},
    {2, "VideoParamRBtnEnhance", "UIFormVPEnhance", "CheckBoxVPEnhance"},
    {4, "VideoParamRBtnDehaze", "UIFormVPDehaze", "CheckBoxVPDehaze"},
    {8, "VideoParamRBtnDenoise", "UIFormVPDenoise", "CheckBoxVPDenoise"},
    {16, "VideoParamRBtnShaprening", "UIFormVPSharpen", "CheckBoxVPSharpen"},
    {32, "VideoParamRBtnDeblock", "UIFormVPDeblock", "CheckBoxVPDeblock"},
    {64, "VideoParamRBtnColorBlance", "UIFormVPBlance", "CheckBoxVPColorBlance"},
    {128, "VideoParamRBtnCamera", "UIFormVPCamera", "CheckBoxVPCameraAdj"},
};

// Treats the record as an array of ints beginning at effectMask, which therefore has to stay the
// first member for the table's indexes to hold.
int32_t* Values(VIDEO_PARAM_INFO& info) { return &info.effectMask; }

// Case is ignored. A null or unnamed control matches nothing, so callers can pass wParam on
// untested.
bool Named(CSkinCtrl* ctrl, const char* name) {
  const char* own = ctrl ? SkinCtrl_GetName(ctrl) : nullptr;
  return own && strcasecmp(own, name) == 0;
}

}  // namespace

// Guards Values and the highest index, 17: a member added or removed stops the build. A changed
// order of members is not noticed here.
static_assert(sizeof(VIDEO_PARAM_INFO) == 18 * sizeof(int32_t));

BEGIN_MESSAGE_MAP(CVideoParamDlg, CDialog)
  ON_MESSAGE(WM_SKIN_CLICKED, &CVideoParamDlg::OnSkinClick)
  ON_MESSAGE(WM_SKIN_SLIDER_MOVING, &CVideoParamDlg::OnSliderMoved)
END_MESSAGE_MAP()

CVideoParamDlg::CVideoParamDlg(CWnd* parent) : CDialog(IDD, parent) {}

CSkinCtrl* CVideoParamDlg::Find(const char* name) const {
  return m_pForm ? SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, name, true) : nullptr;
}

BOOL CVideoParamDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pForm = Skin_AttachForm("VideoParam", m_hWnd);
  if (!m_pForm) return FALSE;
  // Shows values that were set before the form existed, when ApplyParams had to return at once.
  ApplyParams();
  CenterWindow();
  return TRUE;
}

void CVideoParamDlg::SetVideoParam(const VIDEO_PARAM_INFO& in) {
  m_param.param = in;
  // The incoming mask is replaced by the colour bit alone, so the values are shown with every
  // switch off.
  m_param.param.effectMask = 1;
  ApplyParams();
}

void CVideoParamDlg::GetVideoParam(VIDEO_PARAM_INFO& out) {
  ReadParams();
  out = m_param.param;
}

void CVideoParamDlg::ApplyParams() {
  if (!m_pForm) return;
  int32_t* values = Values(m_param.param);
  for (const Field& f : kFields) {
    if (CSkinCtrl* label = Find(f.label)) SetCtrlText(label, std::to_string(values[f.index]).c_str());
    if (CSkinCtrl* slider = Find(f.slider)) SkinSlider_SetPos(slider, values[f.index]);
  }
  for (const Page& p : kPages)
    if (p.enableBox)
      if (CSkinCtrl* box = Find(p.enableBox)) SkinCtrl_SetCheck(box, (m_param.param.effectMask & p.bit) ? 1 : 0);
}

void CVideoParamDlg::ReadParams() {
  // Starts from the record's own defaults, so a value whose label the form lacks keeps its
  // default. Ticking the enhance and denoise switches adds bits 2 and 8.
  VIDEO_PARAM_INFO read;
  if (!m_pForm) {
    m_param.param.effectMask = 1;
    return;
  }
  int32_t* values = Values(read);
  for (const Field& f : kFields)
    if (CSkinCtrl* label = Find(f.label)) values[f.index] = std::atoi(SkinCtrl_GetText(label).c_str());
  for (const Page& p : kPages)
    if (p.enableBox)
      if (CSkinCtrl* box = Find(p.enableBox); box && SkinCtrl_GetCheck(box)) read.effectMask |= p.bit;
  m_param.param = read;
}

void CVideoParamDlg::SendParams() {
  // Whatever is to be sent has to be in the labels and switches by now, because this overwrites
  // m_param from them.
  ReadParams();
  CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, PLAY_CMD_VIDEO_PARAM, &m_param, sizeof m_param);
}

// The moved slider's label follows it; the values go out when the page
// (the one shown when the input came) is colour or switched on.
void CVideoParamDlg::FollowSlider(CSkinCtrl* ctrl, int page) {
  // The label comes before any sending, since SendParams reads the labels and would otherwise send
  // the old value.
  for (const Field& f : kFields)
    if (Named(ctrl, f.slider))
      if (CSkinCtrl* label = Find(f.label)) SetCtrlText(label, std::to_string(SkinSlider_GetPos(ctrl)).c_str());
  for (const Page& p : kPages) {
    if (p.bit != page) continue;
    CSkinCtrl* box = p.enableBox ? Find(p.enableBox) : nullptr;
    // The colour page has no switch and sends each time. A page whose switch is missing from the
    // form counts as off.
    if (!p.enableBox || (box && SkinCtrl_GetCheck(box))) SendParams();
  }
}

LRESULT CVideoParamDlg::OnSliderMoved(WPARAM wParam, LPARAM) {
  FollowSlider(reinterpret_cast<CSkinCtrl*>(wParam), m_nPage);
  return 0;
}

bool CVideoParamDlg::ClickPage(CSkinCtrl* ctrl) {
  for (const Page& p : kPages) {
    if (!Named(ctrl, p.button)) continue;
    // Every panel is hidden before the chosen one is shown, so two pages cannot be visible
    // together.
    for (const Page& other : kPages)
      if (CSkinCtrl* panel = Find(other.panel)) SkinCtrl_Show(panel, false);
    if (CSkinCtrl* panel = Find(p.panel)) SkinCtrl_Show(panel, true);
    m_nPage = p.bit;
    return true;
  }
  return false;
}

bool CVideoParamDlg::ClickDefault(CSkinCtrl* ctrl) {
  VIDEO_PARAM_INFO defaults;
  if (Named(ctrl, "ButtonDefaultVPAll")) {
    // Resets the mask along with the values, whereas a group's button leaves the mask as it is.
    m_param.param = defaults;
  } else {
    bool any = false;
    // Does not stop at the first match, as one button usually stands for several values.
    for (const Field& f : kFields)
      if (Named(ctrl, f.defaultButton)) {
        Values(m_param.param)[f.index] = Values(defaults)[f.index];
        any = true;
      }
    if (!any) return false;
  }
  // The defaults must reach the labels before SendParams reads them back, or the old values would
  // overwrite them in m_param.
  ApplyParams();
  SendParams();
  return true;
}

LRESULT CVideoParamDlg::OnSkinClick(WPARAM wParam, LPARAM) {
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  // Taken before ClickPage can change m_nPage, so the check at the end concerns the page that was
  // open when the click came.
  const int page = m_nPage;
  // Each handler returns false for a control that is not its own, which passes the click to the
  // next one.
  bool handled = ClickPage(ctrl) || ClickDefault(ctrl);
  if (!handled) {
    for (const Page& p : kPages)
      if (p.enableBox && Named(ctrl, p.enableBox)) {
        SendParams();
        handled = true;
      }
  }
  if (!handled && (Named(ctrl, "VideoParamClose") || Named(ctrl, "VideoParamButtonOK"))) ShowWindow(SW_HIDE);
  if (!handled && Named(ctrl, "VideoParamButtonCancel")) {
    ReadParams();
    // Cancelling keeps the numbers but reduces the mask to the colour bit. The switches are
    // cleared to match before the worker is told and the dialog hidden.
    m_param.param.effectMask = 1;
    ApplyParams();
    CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, PLAY_CMD_VIDEO_PARAM, &m_param, sizeof m_param);
    ShowWindow(SW_HIDE);
  }
  FollowSlider(ctrl, page);
  return 0;
}
