// The engine's operations on skins, forms and controls.
#include <algorithm>
#include <memory>

#include "CSkinForm.h"
#include "SkinEdit.h"
#include "SkinImageDraw.h"
#include "SkinPath.h"
#include "SkinMenuPopup.h"
#include "SkinRegistry.h"
#include "codepage/codepage.h"

namespace {

// Control texts are kept in GBK. Null becomes an empty text, and any code page other than UTF-8 is
// taken as GBK already and copied unchanged.
std::string ToGbk(const char* text, unsigned codePage) {
  if (text == nullptr) return "";
  if (codePage == codepage::CP_UTF8) return codepage::Utf8ToGbk(text);
  return text;
}

std::string FromGbk(const std::string& text, unsigned codePage) {
  return codePage == codepage::CP_UTF8 ? codepage::GbkToUtf8(text) : text;
}

// At most `limit` bytes, never half a double-byte character.
std::string CutToWhole(const std::string& s, size_t limit) {
  size_t end = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A lead byte takes its follower with it; one at the very end counts as a single byte. With a
    // limit of 5, three double-byte characters (6 bytes) are cut to 4 bytes.
    size_t n = (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) ? 2 : 1;
    if (i + n > limit) break;
    i += n;
    end = i;
  }
  return s.substr(0, end);
}

// False for null too, so callers that test the kind need no null check of their own.
bool Is(const CSkinCtrl* c, SkinKind kind) { return c != nullptr && c->kind == kind; }

void Changed(CSkinCtrl* c) {
  if (c) c->Invalidate();
}

}  // namespace

// Open reads this setting when it loads, so set it before opening a skin it should apply to.
void SetUsePolvenna(int use) { SkinRegistry_SetUsePolvenna(use != 0); }

namespace {
// Loads a skin and hands it to the registry. Null means failure; a skin loaded with problems is
// still registered and returned, with SKIN_ERR_LAYOUT and the problems, one per line, as the error
// text. Callers must therefore judge by the pointer, not by the error code.
CSkin* Open(const char* layoutFile, const char* resourceFile, bool processSkin) {
  if (layoutFile == nullptr || resourceFile == nullptr) {
    SkinRegistry_SetError(SKIN_ERR_ARGUMENT);
    return nullptr;
  }
  auto skin = std::make_shared<CSkin>();
  int error = SKIN_OK;
  if (!skin->Load(layoutFile, resourceFile, SkinRegistry_UsePolvenna(), &error)) {
    SkinRegistry_SetError(error);
    return nullptr;
  }
  // Taken before the move below, which leaves `skin` empty.
  CSkin* raw = skin.get();
  std::string problems;
  for (const std::string& p : skin->Problems()) problems += (problems.empty() ? "" : "\n") + p;
  SkinRegistry_AddSkin(std::move(skin), processSkin);
  SkinRegistry_SetError(problems.empty() ? SKIN_OK : SKIN_ERR_LAYOUT, problems);
  return raw;
}
}  // namespace

// The three int arguments are ignored.
CSkin* OpenSkinA(const char* layoutFile, const char* resourceFile, int, int, int) {
  return Open(layoutFile, resourceFile, true);
}

CSkin* Skin_OpenPackageA(const char* layoutFile, const char* resourceFile) {
  return Open(layoutFile, resourceFile, false);
}

int DUIGetLastError() { return SkinRegistry_GetError(); }
const char* DUIGetLastErrorText() { return SkinRegistry_GetErrorText(); }
void Skin_Release(CSkin* skin) { SkinRegistry_RemoveSkin(skin); }

void FreeSkin() {
  if (CSkin* current = SkinRegistry_Current()) SkinRegistry_RemoveSkin(current);
}

CSkin* Skin_GetCurrent() { return SkinRegistry_Current(); }

CSkinMenu* Skin_FindMenu(CSkin* skin, const char* name) {
  return (skin && name) ? skin->FindMenu(name) : nullptr;
}

// The kind decides what the untyped result points to, a menu or an image. With no current skin, a
// null name or another kind the result is null, and the last error is left as it was.
void* Skin_FindResource(int kind, const char* name) {
  CSkin* skin = SkinRegistry_Current();
  if (skin == nullptr || name == nullptr) return nullptr;
  if (kind == SKIN_RES_MENU) return skin->FindMenu(name);
  if (kind == SKIN_RES_IMAGE) return skin->FindImage(name);
  return nullptr;
}

CSkinForm* Skin_AttachForm(const char* formName, HWND hwnd) {
  return Skin_CreateForm(SkinRegistry_Current(), formName, hwnd);
}

// Binds a form of the skin to a window. The registry turns the raw skin pointer into a shared one,
// which is passed on to the form. A window that already has a form is refused with
// SKIN_ERR_ARGUMENT, the same code as for a null name or a dead window.
CSkinForm* Skin_CreateForm(CSkin* skin, const char* formName, HWND hwnd) {
  std::shared_ptr<CSkin> shared = SkinRegistry_Shared(skin);
  if (!shared) {
    SkinRegistry_SetError(SKIN_ERR_NO_SKIN);
    return nullptr;
  }
  if (formName == nullptr || !IsWindow(hwnd) || SkinRegistry_FindForm(hwnd) != nullptr) {
    SkinRegistry_SetError(SKIN_ERR_ARGUMENT);
    return nullptr;
  }
  const SkinFormProto* proto = shared->FindForm(formName);
  if (proto == nullptr) {
    SkinRegistry_SetError(SKIN_ERR_NO_FORM);
    return nullptr;
  }
  SkinRegistry_SetError(SKIN_OK);
  // The form frees itself with its window.
  return new CSkinForm(shared, *proto, hwnd);
}

CSkinForm* SkinForm_FromWindow(HWND hwnd) { return SkinRegistry_FindForm(hwnd); }
HWND SkinForm_GetWindow(CSkinForm* form) { return form ? form->Window() : 0; }

void SkinForm_RegisterMessage(CSkinForm* form, UINT message) {
  if (form) form->RegisterMessage(message);
}

void SkinForm_Repaint(CSkinForm* form) {
  if (form) form->Invalidate();
}

CSkinCtrl* SkinForm_FindControl(CSkinForm* form, int, const char* name, bool deep) {
  if (form == nullptr || name == nullptr) return nullptr;
  return form->Root()->Find(name, deep);
}

void SkinForm_Draw(CSkinForm* form, HDC hdc) {
  if (form) form->Draw(hdc);
}

// Takes the text whole, whatever maxLength says; SkinEdit_SetText is the one that cuts. The new
// text is stored before TextReplaced is called, so that call finds it in place.
void SetCtrlText(CSkinCtrl* ctrl, const char* text, unsigned codePage) {
  if (ctrl == nullptr) return;
  ctrl->text = ToGbk(text, codePage);
  skinedit::TextReplaced(ctrl);
  Changed(ctrl);
}

void SkinEdit_SetText(CSkinCtrl* ctrl, const char* text, unsigned codePage) {
  if (ctrl == nullptr) return;
  // Converted before cutting, since maxLength counts GBK bytes: a Chinese character of three bytes
  // in UTF-8 uses two of them. A maxLength of 0 means no limit.
  std::string t = ToGbk(text, codePage);
  if (ctrl->maxLength > 0) t = CutToWhole(t, static_cast<size_t>(ctrl->maxLength));
  ctrl->text = t;
  skinedit::TextReplaced(ctrl);
  Changed(ctrl);
}

std::string SkinCtrl_GetText(CSkinCtrl* ctrl, unsigned codePage) {
  return ctrl ? FromGbk(ctrl->text, codePage) : std::string();
}

void SkinCtrl_SetTooltip(CSkinCtrl* ctrl, const char* text, unsigned codePage) {
  if (ctrl) ctrl->tooltip = ToGbk(text, codePage);
}

std::string SkinCtrl_GetTooltip(CSkinCtrl* ctrl, unsigned codePage) {
  return ctrl ? FromGbk(ctrl->tooltip, codePage) : std::string();
}

// Values 2 and 3 are kept only for check boxes, in thirdState and with `checked` off: after 2,
// SkinCheck_GetState returns 2. For other kinds thirdState becomes 0. A radio button on a form,
// given a non-zero value, goes through the form's CheckRadio instead of having its flag set here.
void SkinCtrl_SetCheck(CSkinCtrl* ctrl, int check) {
  if (ctrl == nullptr) return;
  ctrl->thirdState = (ctrl->kind == SkinKind::Check && check >= 2 && check <= 3) ? check : 0;
  if (ctrl->kind == SkinKind::Radio && check && ctrl->form) {
    ctrl->form->CheckRadio(ctrl);
  } else {
    ctrl->checked = check == 1;
  }
  Changed(ctrl);
}

void SkinRadio_SetCheck(CSkinCtrl* ctrl, int check) { SkinCtrl_SetCheck(ctrl, check); }
int SkinCheck_GetState(CSkinCtrl* ctrl) {
  if (ctrl == nullptr) return 0;
  return ctrl->thirdState != 0 ? ctrl->thirdState : ctrl->checked ? 1 : 0;
}
int SkinCtrl_GetCheck(CSkinCtrl* ctrl) { return SkinCheck_GetState(ctrl); }

void SkinCtrl_Show(CSkinCtrl* ctrl, bool visible) {
  if (ctrl == nullptr) return;
  // A direct child of a list is a row: rowHidden hides it and the list is laid out anew. `shown`
  // stays as it was, and the steps below are skipped.
  if (ctrl->parent != nullptr && ctrl->parent->kind == SkinKind::List && ctrl->form != nullptr) {
    ctrl->rowHidden = !visible;
    ctrl->form->LayoutList(ctrl->parent);
    return;
  }
  ctrl->shown = visible;
  if (ctrl->form) ctrl->form->LayoutHosted(ctrl);
  Changed(ctrl);
}

void SkinCtrl_ShowAndEnable(CSkinCtrl* ctrl, bool visible) {
  if (ctrl == nullptr) return;
  // Set first, because SkinCtrl_Show may lay out and redraw, and that has to find the new state.
  ctrl->enabled = visible;
  SkinCtrl_Show(ctrl, visible);
}

void SkinCtrl_Enable(CSkinCtrl* ctrl, bool enable) {
  if (ctrl == nullptr) return;
  ctrl->enabled = enable;
  Changed(ctrl);
}

bool SkinCtrl_IsVisible(CSkinCtrl* ctrl) { return ctrl && ctrl->Visible(); }
bool SkinCtrl_IsEnabled(CSkinCtrl* ctrl) { return ctrl && ctrl->Enabled(); }

void SkinCtrl_GetRect(CSkinCtrl* ctrl, RECT* rect) {
  if (ctrl && rect) *rect = ctrl->rect;
}

// The edges are in the same coordinates as the parent's rect; SkinCtrl_SetPosition is the one
// relative to the parent.
void SkinCtrl_SetRect(CSkinCtrl* ctrl, int left, int top, int right, int bottom) {
  if (ctrl == nullptr) return;
  // Children keep their place relative to the control.
  for (auto& c : ctrl->children) c->Offset(left - ctrl->rect.left, top - ctrl->rect.top);
  // Assigned after the loop, which takes the shift from the old rect: a left edge going from 10 to
  // 30 gives the children a shift of 20.
  ctrl->rect = RECT{left, top, right, bottom};
  SkinCtrl_Refresh(ctrl);
}

SKIN_RECT SkinCtrl_GetRectangle(CSkinCtrl* ctrl) { return SKIN_RECT{ctrl ? ctrl->rect : RECT{}}; }

// Left and top relative to the parent's rect, or as they are without a parent, then width and
// height. SkinCtrl_SetPosition is the inverse.
SKIN_POSITION SkinCtrl_GetPosition(CSkinCtrl* ctrl) {
  if (ctrl == nullptr) return SKIN_POSITION{};
  RECT origin = ctrl->parent ? ctrl->parent->rect : RECT{};
  return SKIN_POSITION{ctrl->rect.left - origin.left, ctrl->rect.top - origin.top, ctrl->rect.right - ctrl->rect.left,
                       ctrl->rect.bottom - ctrl->rect.top};
}

void SkinCtrl_SetPosition(CSkinCtrl* ctrl, const SKIN_POSITION& p) {
  if (ctrl == nullptr) return;
  RECT origin = ctrl->parent ? ctrl->parent->rect : RECT{};
  // With a parent at (100, 50), the position 10, 5, 80, 20 becomes the rect 110, 55, 190, 75.
  SkinCtrl_SetRect(ctrl, origin.left + p.x, origin.top + p.y, origin.left + p.x + p.width,
                   origin.top + p.y + p.height);
}

// Ties a window to the control, moving it under the form's window unless it is there already. It
// is stored before LayoutHosted runs, so that call finds it. Passing 0 clears the tie.
void SkinCtrl_HostWindow(CSkinCtrl* ctrl, HWND child) {
  if (ctrl == nullptr || ctrl->form == nullptr) return;
  ctrl->hosted = child;
  if (child && GetParent(child) != ctrl->form->Window()) SetParent(child, ctrl->form->Window());
  ctrl->form->LayoutHosted(ctrl);
}

bool SkinCtrl_HasFocus(CSkinCtrl* ctrl) { return ctrl && ctrl->form && ctrl->form->Focused() == ctrl; }

void SkinCtrl_Refresh(CSkinCtrl* ctrl) {
  if (ctrl == nullptr || ctrl->form == nullptr) return;
  if (ctrl->kind == SkinKind::List) ctrl->form->LayoutList(ctrl);
  ctrl->form->LayoutHosted(ctrl);
  Changed(ctrl);
}

void SkinCtrl_SetImage(CSkinCtrl* ctrl, const char* imageName) {
  if (ctrl == nullptr) return;
  ctrl->image = imageName ? imageName : "";
  Changed(ctrl);
}

// The pointer reaches into the control's own string: copy it if the control may go or its name may
// change.
const char* SkinCtrl_GetName(CSkinCtrl* ctrl) { return ctrl ? ctrl->name.c_str() : ""; }

CSkinCtrl* SkinCtrl_FindChild(CSkinCtrl* ctrl, const char* name) {
  return (ctrl && name) ? ctrl->Find(name, true) : nullptr;
}

// A negative limit becomes 0, which means none. Text already in the control is not cut here;
// SkinEdit_SetText applies the limit to the texts it is given later.
void SkinEdit_SetLimitText(CSkinCtrl* edit, int maxBytes) {
  if (edit) edit->maxLength = std::max(0, maxBytes);
}

// Returns the new item's index, counted from 0, or -1 when the control is not a combo. The item's
// data starts at 0.
int SkinCombo_AddItem(CSkinCtrl* combo, const char* text, unsigned codePage) {
  if (!Is(combo, SkinKind::Combo)) return -1;
  combo->items.push_back({ToGbk(text, codePage), 0});
  return static_cast<int>(combo->items.size()) - 1;
}

int SkinCombo_GetCount(CSkinCtrl* combo) { return Is(combo, SkinKind::Combo) ? static_cast<int>(combo->items.size()) : 0; }

// Takes the shown text away with the items and the selection, whether it came from an item or from
// SkinCombo_SetEditText.
void SkinCombo_ResetContent(CSkinCtrl* combo) {
  if (!Is(combo, SkinKind::Combo)) return;
  combo->items.clear();
  combo->curSel = -1;
  combo->text.clear();
  Changed(combo);
}

void SkinCombo_SetItemData(CSkinCtrl* combo, int index, intptr_t data) {
  if (Is(combo, SkinKind::Combo) && index >= 0 && index < SkinCombo_GetCount(combo)) {
    combo->items[static_cast<size_t>(index)].data = data;
  }
}

intptr_t SkinCombo_GetItemData(CSkinCtrl* combo, int index) {
  // A stored value of -1 cannot be told from a bad index.
  if (!Is(combo, SkinKind::Combo) || index < 0 || index >= SkinCombo_GetCount(combo)) return -1;
  return combo->items[static_cast<size_t>(index)].data;
}

std::string SkinCombo_GetItemText(CSkinCtrl* combo, int index, unsigned codePage) {
  if (!Is(combo, SkinKind::Combo) || index < 0 || index >= SkinCombo_GetCount(combo)) return "";
  return FromGbk(combo->items[static_cast<size_t>(index)].text, codePage);
}

// An index out of range, -1 included, clears both the selection and the text; a valid one copies
// the item's text into the combo. Returns the selection now in force.
int SkinCombo_SetCurSel(CSkinCtrl* combo, int index) {
  if (!Is(combo, SkinKind::Combo)) return -1;
  if (index < 0 || index >= SkinCombo_GetCount(combo)) {
    combo->curSel = -1;
    combo->text.clear();
  } else {
    combo->curSel = index;
    combo->text = combo->items[static_cast<size_t>(index)].text;
  }
  Changed(combo);
  return combo->curSel;
}

int SkinCombo_GetCurSel(CSkinCtrl* combo) { return Is(combo, SkinKind::Combo) ? combo->curSel : -1; }

// The edit text is the control's own text, the same field SkinCombo_SetCurSel fills, so the later
// call wins.
void SkinCombo_SetEditText(CSkinCtrl* combo, const char* text, unsigned codePage) { SetCtrlText(combo, text, codePage); }
std::string SkinCombo_GetEditText(CSkinCtrl* combo, unsigned codePage) { return SkinCtrl_GetText(combo, codePage); }

// Sliders and progress bars share minimum, maximum and position, which is why the SkinProgress
// functions just forward to the SkinSlider ones.
bool HasRange(const CSkinCtrl* c) { return Is(c, SkinKind::Slider) || Is(c, SkinKind::Progress); }

void SkinSlider_SetRange(CSkinCtrl* slider, int minimum, int maximum) {
  // A reversed range is refused, as std::clamp needs the minimum not above the maximum; equal ends
  // are allowed. Narrowing to 0..50 brings a position of 80 to 50.
  if (!HasRange(slider) || maximum < minimum) return;
  slider->minimum = minimum;
  slider->maximum = maximum;
  slider->position = std::clamp(slider->position, minimum, maximum);
  Changed(slider);
}

void SkinSlider_SetPos(CSkinCtrl* slider, int position) {
  if (!HasRange(slider)) return;
  slider->position = std::clamp(position, slider->minimum, slider->maximum);
  Changed(slider);
}

int SkinSlider_GetPos(CSkinCtrl* slider) { return HasRange(slider) ? slider->position : 0; }

void SkinProgress_SetRange(CSkinCtrl* bar, int minimum, int maximum) { SkinSlider_SetRange(bar, minimum, maximum); }
void SkinProgress_SetPos(CSkinCtrl* bar, int position) { SkinSlider_SetPos(bar, position); }
int SkinProgress_GetPos(CSkinCtrl* bar) { return SkinSlider_GetPos(bar); }

bool SkinCtrl_SetImageFile(CSkinCtrl* ctrl, const char* path, unsigned codePage) {
  if (ctrl == nullptr || ctrl->form == nullptr || path == nullptr) return false;
  std::string utf8 = codePage == codepage::CP_UTF8 ? std::string(path) : codepage::GbkToUtf8(path);
  std::string resolved = SkinResolvePath(utf8);
  // The file is loaded once as a test before anything changes, so on failure the control keeps the
  // image it had.
  if (resolved.empty() || SkinLoadImageFile(resolved) == nullptr) return false;
  ctrl->image = ctrl->form->Skin().AddFileImage(resolved);
  Changed(ctrl);
  return true;
}

void SkinMenu_EnableItem(CSkinMenu* menu, UINT id, bool enable) {
  if (menu == nullptr) return;
  // No stop at the first match: every item with this id is set.
  for (auto& item : menu->items) {
    if (item.id == id) item.enabled = enable;
  }
}

// Alignment flags as the platform's pop-up menus take them.
bool SkinMenu_TrackPopup(CSkinMenu* menu, UINT flags, int screenX, int screenY, HWND owner) {
  constexpr UINT kCentre = 0x4, kRight = 0x8, kVCentre = 0x10, kBottom = 0x20;
  if (menu == nullptr || !IsWindow(owner)) return false;
  // The codes are those of SkinPopupStyle's alignX and alignY. Right wins over centre, and bottom
  // over vertical centre: 0x28 gives 2 and 2, while no flags give 0 and 0.
  int alignX = (flags & kRight) ? 2 : (flags & kCentre) ? 1 : 0;
  int alignY = (flags & kBottom) ? 2 : (flags & kVCentre) ? 1 : 0;
  return SkinMenuPopup_Open(menu, screenX, screenY, owner, alignX, alignY);
}

void SkinMenu_EnableItemByPosition(CSkinMenu* menu, int position, bool enable) {
  // Positions count from 0; one outside the menu is ignored.
  if (menu != nullptr && position >= 0 && position < static_cast<int>(menu->items.size())) {
    menu->items[static_cast<size_t>(position)].enabled = enable;
  }
}

HWND SkinMenu_GetOpenPopup() { return SkinMenuPopup_Current(); }
