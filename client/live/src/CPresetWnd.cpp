/*
 * Runs a modal editor in which a preset number is picked and named, stored on the server and then
 * passed to the live page as a PTZ command. Run creates the popup and blocks in the modal loop;
 * during creation the combo is filled and a starting number chosen. Skin notifications then drive
 * the rest: a change of number brings up its name, and a change of name is checked against the
 * last accepted text in m_lastName. Saving repeats the checks and closes with 1 after the server
 * has taken the record; each refusal leaves the editor open.
 */
#include "live/CPresetWnd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PtzNameRules.h"
#include "codepage/codepage.h"
#include "live/CPTZWnd.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"
#include "wistrel/Wistrel.h"

namespace {

using ptzname::HasRefusedChar;
using ptzname::kRefusedChars;
using ptzname::Trimmed;


// Counts characters, not bytes: a letter followed by one two-byte character is 3 bytes and counts
// as 2. The loop ends because each step moves at least one byte on.
size_t GbkChars(const std::string& text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) i += codepage::GbkCharLength(text.c_str() + i);
  return count;
}

// Text without a leading number gives 0, which lies below the valid range 1 to 128.
int NumberIn(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

CPresetWnd::~CPresetWnd() {
  if (m_hWnd) DestroyWindow();
}

// A window that cannot be created and every modal result other than 1 come back as 2, so the
// caller has just saved and not saved to tell apart.
int CPresetWnd::Run() {
  RECT none{0, 0, 0, 0};
  if (!Create(m_info.livePage, "", WS_POPUP, 0, none)) return 2;
  const int result = ShowModal();
  return result == 1 ? 1 : 2;
}

CSkinCtrl* CPresetWnd::Find(const char* name) const {
  return m_form ? SkinForm_FindControl(m_form, SKIN_FIND_CONTROL, name, true) : nullptr;
}

void CPresetWnd::OnCreate() {
  m_form = Skin_AttachForm("DUIPresetSet", m_hWnd);
  if (!m_form) return;
  // The doubled limit leaves room for kNameChars two-byte characters. OnNameChanged still has to
  // count, because the same limit lets through twice as many single-byte ones.
  SkinEdit_SetLimitText(Find("EDTPresetName"), kNameChars * 2);
  CSkinCtrl* combo = Find("CMBPresetID");
  SkinCombo_ResetContent(combo);
  // Indexed by the preset number itself, so slot 0 stays unused. A number outside 1 to 128 is
  // still listed in the combo but must not reach this array.
  bool used[129] = {};
  for (const CMS_PRESETINFO& p : m_info.presets) {
    const int item = SkinCombo_AddItem(combo, std::to_string(p.num).c_str());
    SkinCombo_SetItemData(combo, item, p.num);
    if (p.num >= 1 && p.num <= 128) used[p.num] = true;
  }
  int number = m_info.presetNumber;
  // Without a given number the lowest free one is proposed: presets 1, 2 and 4 give 3. With all
  // 128 taken it stays at 1.
  if (number < 1) {
    number = 1;
    for (int n = 1; n <= 128; ++n)
      if (!used[n]) {
        number = n;
        break;
      }
  }
  SkinEdit_SetText(Find("EDTPresetID"), std::to_string(number).c_str());
  OnNumberChanged();
  CenterWindow();
}

// The number's preset name, or the proposal for a free number.
void CPresetWnd::ShowNumber(int number) {
  // A stored preset with an empty name is treated like a free number and gets the proposal made of
  // the default text and its number.
  std::string name;
  for (const CMS_PRESETINFO& p : m_info.presets)
    if (p.num == number) name = std::string(p.name, strnlen(p.name, sizeof p.name));
  if (name.empty()) name = codepage::Utf8ToGbk("新预置点") + std::to_string(number);
  m_lastName = name;
  SkinEdit_SetText(Find("EDTPresetName"), name.c_str());
}

// Out-of-range input is pulled to the nearest end: 0 or letters become 1, 200 becomes 128. The
// edit is rewritten just when its text differs, so a change notice raised by the rewrite finds
// nothing more to correct.
void CPresetWnd::OnNumberChanged() {
  CSkinCtrl* edit = Find("EDTPresetID");
  int number = NumberIn(SkinCtrl_GetText(edit));
  number = number < 1 ? 1 : number > 128 ? 128 : number;
  if (SkinCtrl_GetText(edit) != std::to_string(number)) SkinEdit_SetText(edit, std::to_string(number).c_str());
  ShowNumber(number);
}

// Refused input puts back the whole last accepted text rather than cutting the new one. An empty
// text is accepted here, so the user can clear the field before typing.
void CPresetWnd::OnNameChanged() {
  SkinCtrl_Show(Find("STATipNotNull"), false);
  SkinCtrl_Show(Find("STATip"), true);
  CSkinCtrl* edit = Find("EDTPresetName");
  const std::string text = SkinCtrl_GetText(edit);
  if (HasRefusedChar(text) || GbkChars(text) > kNameChars) {
    SkinEdit_SetText(edit, m_lastName.c_str());
    return;
  }
  m_lastName = text;
}

// A name of blanks counts as empty. This merely swaps the tips; Save is what stops such a name.
void CPresetWnd::OnNameLeft() {
  if (!Trimmed(SkinCtrl_GetText(Find("EDTPresetName"))).empty()) return;
  SkinCtrl_Show(Find("STATip"), false);
  SkinCtrl_Show(Find("STATipNotNull"), true);
}

void CPresetWnd::Refuse(const char* utf8) { InfoCtrlShow(m_hWnd, 1, codepage::Utf8ToGbk(utf8).c_str()); }

void CPresetWnd::Save() {
  const int number = NumberIn(SkinCtrl_GetText(Find("EDTPresetID")));
  if (number < 1 || number > 128) return Refuse("请选择一个预置点!");
  CSkinCtrl* nameEdit = Find("EDTPresetName");
  const std::string name = Trimmed(SkinCtrl_GetText(nameEdit));
  if (name.empty()) {
    SkinCtrl_Show(Find("STATipNotNull"), true);
    SkinCtrl_Show(Find("STATip"), false);
    SkinEdit_SetText(nameEdit, "");
    return;
  }
  if (HasRefusedChar(name)) return Refuse((std::string("预置点名称不得包含以下字符：") + kRefusedChars).c_str());
  // The preset's own number is skipped, so saving it again under its present name is not taken for
  // a duplicate.
  for (const CMS_PRESETINFO& p : m_info.presets)
    if (p.num != number && name == std::string(p.name, strnlen(p.name, sizeof p.name)))
      return Refuse("设置预置点失败!预置点名称已存在.");
  CMS_PRESETINFO record{};
  record.num = number;
  codepage::CopyField(record.name, 63, name.c_str());
  record.flag = 1;
  record.type = 0;
  if (VmsCuClient_AddPreset(m_info.indexCode, m_info.serverAddress, m_info.serverPort, m_info.https, record) != 0)
    return Refuse("设置预置点失败!");  // told, where the editor would otherwise just stay open
  // The command lives in this stack frame, so it has to be sent and not posted: SendMessage
  // returns after the page has handled it, while a posted pointer would outlive the record.
  PTZ_CMD_INFO ptz;
  ptz.command = 8;
  ptz.action = 0;
  ptz.param = number;
  ptz.speed = m_info.speed;
  ptz.value16 = 0;
  codepage::CopyField(ptz.cameraName, m_info.cameraName);
  ptz.value276 = 0;
  ::SendMessageA(m_info.livePage, WM_PTZ_COMMAND, reinterpret_cast<WPARAM>(&ptz), m_info.cellIndex);
  Close(1);
}

LRESULT CPresetWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Find gives null for a control the form lacks, so the null tests below keep an empty wParam
  // from matching one.
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  switch (message) {
    case WM_CREATE: OnCreate(); break;
    case WM_SKIN_EDIT_CHANGE:
      if (ctrl && ctrl == Find("EDTPresetID")) OnNumberChanged();
      else if (ctrl && ctrl == Find("EDTPresetName")) OnNameChanged();
      break;
    case WM_SKIN_EDIT_KILLFOCUS:
      if (ctrl && ctrl == Find("EDTPresetName")) OnNameLeft();
      break;
    case WM_SKIN_COMBO_SELENDOK:
      if (ctrl && ctrl == Find("CMBPresetID")) {
        const int sel = SkinCombo_GetCurSel(ctrl);
        if (sel >= 0) {
          const int number = static_cast<int>(SkinCombo_GetItemData(ctrl, sel));
          SkinEdit_SetText(Find("EDTPresetID"), std::to_string(number).c_str());
          ShowNumber(number);
        }
      }
      break;
    case WM_SKIN_CLICKED:
      if (ctrl && (ctrl == Find("BTNClose") || ctrl == Find("BTNCancel"))) Close(2);
      else if (ctrl && ctrl == Find("BTNSave")) Save();
      break;
    default: break;
  }
  return CWndBase::HandleMessage(message, wParam, lParam);
}
