// The skin engine: forms of named controls described by skin files, built
// on an existing window, drawn with GDI and reporting the user's actions as
// messages posted to that window.
//
// A skin is a pair of files: the layout file (.dui) holds the forms, the
// resource file (.skn) the fonts, colours, images and menus (skin/README.md
// describes both). Paths may use either separator; each name is matched
// without regard to case, and a relative path is taken from the current
// folder, then from the program's folder.
//
// A form subclasses its window: mouse and keyboard input over the form is
// handled here first and then passed on to the window's own procedure. The
// form and its controls live as long as the window and are never freed by
// the caller; a notifying control is the very pointer FindControl returned.
#pragma once

#include <cstdint>
#include <string>

#include "winapi/gdi.h"
#include "winapi/windows.h"

class CSkin;
class CSkinForm;
class CSkinCtrl;
class CSkinMenu;
class CSkinImage;

// Messages posted to the form's window.
constexpr UINT WM_SKIN_PRESSED = 1027;         // 0x403, wParam the control
constexpr UINT WM_SKIN_CLICKED = 1028;         // 0x404, wParam the control
constexpr UINT WM_SKIN_COMBO_SELCHANGE = 2817;  // 0xB01, wParam the combo, LOWORD(lParam) the index
constexpr UINT WM_SKIN_COMBO_SELENDOK = 2829;   // 0xB0D, the same, after 2817
constexpr UINT WM_SKIN_LIST_NOTIFY = 3200;      // wParam the list, lParam a SKIN_LIST_NOTIFY*
constexpr UINT WM_SKIN_MENU_COMMAND = 5152;     // wParam the item id
constexpr UINT WM_SKIN_SLIDER_MOVING = 5342;    // 0x14DE, wParam the slider, lParam the position
constexpr UINT WM_SKIN_SLIDER_MOVED = 5344;     // 0x14E0, the same, when the thumb is let go
constexpr UINT WM_SKIN_EDIT_CHANGE = 9507;      // wParam the edit
constexpr UINT WM_SKIN_EDIT_SETFOCUS = 9509;
constexpr UINT WM_SKIN_EDIT_KILLFOCUS = 9510;
constexpr UINT WM_SKIN_LAYOUT = 1862;           // posted after a form lays itself out; callers ignore it

// Resource kinds of Skin_FindResource and the control lookup flag.
constexpr int SKIN_RES_MENU = 90000;
constexpr int SKIN_RES_IMAGE = 101;
constexpr int SKIN_FIND_CONTROL = 90000;

// List events (SKIN_LIST_NOTIFY::kind).
constexpr int32_t SKIN_LIST_ROW_SELECTED = 1;
constexpr int32_t SKIN_LIST_BUTTON_UP = 2;
constexpr int32_t SKIN_LIST_BUTTON_DOWN = 3;
constexpr int32_t SKIN_LIST_RIGHT_CLICK = 5;
constexpr int32_t SKIN_LIST_DOUBLE_CLICK = 17;

// The record of message 3200. It stays valid while its message is queued and,
// once handled, until the list has sent 64 further records, or until the
// window is destroyed; the receiver does not free it.
struct SKIN_LIST_NOTIFY {
  int32_t kind;
  int32_t row;     // -1 when the event is not on a row
  int32_t column;  // -1 when not in a cell
  CSkinCtrl* list;
  CSkinCtrl* control;  // the control of the cell under the point, or null
  char name[64];       // the list's name
};

// Last error codes (DUIGetLastError).
constexpr int SKIN_OK = 0;
constexpr int SKIN_ERR_FILE = 1;      // a skin file is missing or unreadable
constexpr int SKIN_ERR_FORMAT = 2;    // a skin file is not a skin of this engine
constexpr int SKIN_ERR_NO_FORM = 3;   // no form of that name
constexpr int SKIN_ERR_ARGUMENT = 4;  // a null or unusable argument
constexpr int SKIN_ERR_NO_SKIN = 5;   // no skin is open
// The skin opened, but its files name an unknown control kind, element or
// attribute, or a bad rectangle; DUIGetLastErrorText says which (UTF-8, one
// line each). Unknown controls and elements are left out, unknown
// attributes ignored.
constexpr int SKIN_ERR_LAYOUT = 6;

struct SKIN_RECT {
  RECT rc;
  int Width() const { return rc.right - rc.left; }
  int Height() const { return rc.bottom - rc.top; }
};
// A control's place in its parent: written back with SkinCtrl_SetPosition.
struct SKIN_POSITION {
  int x;
  int y;
  int width;
  int height;
};

// Skins.
void SetUsePolvenna(int use);
CSkin* OpenSkinA(const char* layoutFile, const char* resourceFile, int reserved1, int reserved2, int reserved3);
// The skin of a library (message boxes, pickers): opened like OpenSkinA but
// never the process's skin.
CSkin* Skin_OpenPackageA(const char* layoutFile, const char* resourceFile);
int DUIGetLastError();
// What the last error was about, as a text for the UI author; "" without one.
const char* DUIGetLastErrorText();
void Skin_Release(CSkin* skin);
// Releases the process's skin: the first skin OpenSkinA opened that is
// still open. Skin_AttachForm and Skin_FindResource use that skin.
void FreeSkin();
CSkin* Skin_GetCurrent();
void* Skin_FindResource(int kind, const char* name);
CSkinMenu* Skin_FindMenu(CSkin* skin, const char* name);

// Forms.
CSkinForm* Skin_AttachForm(const char* formName, HWND hwnd);
CSkinForm* Skin_CreateForm(CSkin* skin, const char* formName, HWND hwnd);
CSkinForm* SkinForm_FromWindow(HWND hwnd);
HWND SkinForm_GetWindow(CSkinForm* form);
void SkinForm_RegisterMessage(CSkinForm* form, UINT message);
void SkinForm_Repaint(CSkinForm* form);
CSkinCtrl* SkinForm_FindControl(CSkinForm* form, int kind, const char* name, bool deep);
// Draws the whole form into hdc at (0, 0).
void SkinForm_Draw(CSkinForm* form, HDC hdc);

// Every control. Texts are in code page `codePage` (936 GBK or 65001 UTF-8).
void SetCtrlText(CSkinCtrl* ctrl, const char* text, unsigned codePage = 936);
void SkinEdit_SetText(CSkinCtrl* ctrl, const char* text, unsigned codePage = 936);
std::string SkinCtrl_GetText(CSkinCtrl* ctrl, unsigned codePage = 936);
void SkinCtrl_SetTooltip(CSkinCtrl* ctrl, const char* text, unsigned codePage = 936);
std::string SkinCtrl_GetTooltip(CSkinCtrl* ctrl, unsigned codePage = 936);
// 0 off, 1 on; a check also takes 2 or 3, a third state shown as mixed that
// SkinCheck_GetState reports (also after a click, which leaves it alone)
// until the program sets 0 or 1.
void SkinCtrl_SetCheck(CSkinCtrl* ctrl, int check);
void SkinRadio_SetCheck(CSkinCtrl* ctrl, int check);
int SkinCheck_GetState(CSkinCtrl* ctrl);
int SkinCtrl_GetCheck(CSkinCtrl* ctrl);
// A list row the program hides takes no place in the list until shown again.
void SkinCtrl_Show(CSkinCtrl* ctrl, bool visible);
void SkinCtrl_ShowAndEnable(CSkinCtrl* ctrl, bool visible);
void SkinCtrl_Enable(CSkinCtrl* ctrl, bool enable);
bool SkinCtrl_IsVisible(CSkinCtrl* ctrl);  // itself and every parent shown
bool SkinCtrl_IsEnabled(CSkinCtrl* ctrl);
void SkinCtrl_GetRect(CSkinCtrl* ctrl, RECT* rect);
void SkinCtrl_SetRect(CSkinCtrl* ctrl, int left, int top, int right, int bottom);
SKIN_RECT SkinCtrl_GetRectangle(CSkinCtrl* ctrl);
SKIN_POSITION SkinCtrl_GetPosition(CSkinCtrl* ctrl);
void SkinCtrl_SetPosition(CSkinCtrl* ctrl, const SKIN_POSITION& position);
void SkinCtrl_HostWindow(CSkinCtrl* ctrl, HWND child);
bool SkinCtrl_HasFocus(CSkinCtrl* ctrl);
void SkinCtrl_Refresh(CSkinCtrl* ctrl);
void SkinCtrl_SetImage(CSkinCtrl* ctrl, const char* imageName);
const char* SkinCtrl_GetName(CSkinCtrl* ctrl);
// A control below ctrl (a panel, a list row or cell) by name.
CSkinCtrl* SkinCtrl_FindChild(CSkinCtrl* ctrl, const char* name);

// Edits.
void SkinEdit_SetLimitText(CSkinCtrl* edit, int maxBytes);

// Combo boxes.
int SkinCombo_AddItem(CSkinCtrl* combo, const char* text, unsigned codePage = 936);
int SkinCombo_GetCount(CSkinCtrl* combo);
void SkinCombo_ResetContent(CSkinCtrl* combo);
void SkinCombo_SetItemData(CSkinCtrl* combo, int index, intptr_t data);
intptr_t SkinCombo_GetItemData(CSkinCtrl* combo, int index);
std::string SkinCombo_GetItemText(CSkinCtrl* combo, int index, unsigned codePage = 936);
int SkinCombo_SetCurSel(CSkinCtrl* combo, int index);  // -1 clears; returns the selection
int SkinCombo_GetCurSel(CSkinCtrl* combo);
void SkinCombo_SetEditText(CSkinCtrl* combo, const char* text, unsigned codePage = 936);
std::string SkinCombo_GetEditText(CSkinCtrl* combo, unsigned codePage = 936);

// Sliders.
void SkinSlider_SetRange(CSkinCtrl* slider, int minimum, int maximum);
void SkinSlider_SetPos(CSkinCtrl* slider, int position);
int SkinSlider_GetPos(CSkinCtrl* slider);
// Progress bars (kind "progress", min/max/pos like a slider; its text, when
// set, shows centred on the bar).
void SkinProgress_SetRange(CSkinCtrl* bar, int minimum, int maximum);
void SkinProgress_SetPos(CSkinCtrl* bar, int position);
int SkinProgress_GetPos(CSkinCtrl* bar);
// Scroll bars (kind "scrollbar", vertical when taller than wide): a range,
// the page in view (the thumb's share) and a position. A press posts 1027
// and the release 1028; pages read the position then and while the mouse
// moves. The thumb drags, the track pages, the wheel steps a quarter page.
void SkinScrollBar_SetRange(CSkinCtrl* bar, int minimum, int maximum);
void SkinScrollBar_SetPage(CSkinCtrl* bar, int page);
void SkinScrollBar_SetPos(CSkinCtrl* bar, int position);
int SkinScrollBar_GetPos(CSkinCtrl* bar);
// Month calendars (kind "calendar"): the selected date; a click on a day
// selects it and posts 1028, the arrows turn the month shown.
bool SkinCalendar_SetDate(CSkinCtrl* calendar, int year, int month, int day);
bool SkinCalendar_GetDate(CSkinCtrl* calendar, int* year, int* month, int* day);
// Shows a picture file (PNG, JPEG, BMP) in a control (an image, a button, a
// panel) in place of its skin image; false when the file cannot be read.
bool SkinCtrl_SetImageFile(CSkinCtrl* ctrl, const char* path, unsigned codePage = 936);

// Lists: columns, rows whose cells clone each column's template control.
int SkinList_InsertColumn(CSkinCtrl* list, const char* title, int width, unsigned codePage = 936);
void SkinList_SetCellTemplate(CSkinCtrl* list, int column, CSkinCtrl* templateCtrl);
void SkinList_SetScrollBar(CSkinCtrl* list, bool show);
// The form's scroll-bar control `bar` serves the list: the list shows its bar.
void SkinList_SetScrollBar(CSkinCtrl* list, CSkinCtrl* bar);
int SkinList_InsertItem(CSkinCtrl* list, int index);  // -1 or past the end appends
int SkinList_GetItemCount(CSkinCtrl* list);
bool SkinList_DeleteItem(CSkinCtrl* list, int index);
void SkinList_DeleteAllItems(CSkinCtrl* list);
void SkinList_Refresh(CSkinCtrl* list);
CSkinCtrl* SkinList_GetRow(CSkinCtrl* list, int index);
CSkinCtrl* SkinList_GetCell(CSkinCtrl* list, int row, int column);
int SkinList_GetCurSel(CSkinCtrl* list);
void SkinList_SetCurSel(CSkinCtrl* list, int index);
int SkinRow_GetWidth(CSkinCtrl* row);
void SkinRow_SetWidth(CSkinCtrl* row, int width);
CSkinCtrl* SkinCell_GetControl(CSkinCtrl* cell, const char* name);
// Groups: a titled row heads the rows of its group. Rows carry an id and a
// value of the program's own (item data). With several rows selected
// (multiselect="1": Ctrl+click adds or removes a row, Shift+click a run) the
// selected rows are walked with GetFirstSelected/GetNextSelected.
int SkinList_AddGroup(CSkinCtrl* list, int groupId, const char* title, unsigned codePage = 936);
CSkinCtrl* SkinList_FindGroup(CSkinCtrl* list, int groupId);  // the heading row
bool SkinList_RemoveGroup(CSkinCtrl* list, int groupId);      // with its rows
// At `position` among the group's rows (-1 or past the end appends); the
// list index of the new row, -1 without such a group.
int SkinList_InsertGroupItem(CSkinCtrl* list, int groupId, int rowId, int position);
CSkinCtrl* SkinList_FindGroupItem(CSkinCtrl* list, int groupId, int rowId);
bool SkinList_RemoveItemById(CSkinCtrl* list, int rowId);
int SkinList_GetGroupItemCount(CSkinCtrl* list, int groupId);
CSkinCtrl* SkinList_GetGroupItem(CSkinCtrl* list, int groupId, int index);
int SkinRow_GetId(CSkinCtrl* row);
void SkinRow_SetId(CSkinCtrl* row, int rowId);
int SkinList_GetFirstSelected(CSkinCtrl* list);  // a list index, -1 when none
int SkinList_GetNextSelected(CSkinCtrl* list, int after);
int SkinList_GetSelectedCount(CSkinCtrl* list);
void SkinList_SetMultiSelect(CSkinCtrl* list, bool multi);
void SkinList_SetItemData(CSkinCtrl* list, int row, intptr_t data);
intptr_t SkinList_GetItemData(CSkinCtrl* list, int row);
int SkinList_FindItemByData(CSkinCtrl* list, intptr_t data);  // -1 when none

// Menus. The choice is posted to the owner as 5152 with the item id.
void SkinMenu_EnableItem(CSkinMenu* menu, UINT id, bool enable);
// The item at `position` (separators count), as the platform's menus take it.
void SkinMenu_EnableItemByPosition(CSkinMenu* menu, int position, bool enable);
bool SkinMenu_TrackPopup(CSkinMenu* menu, UINT flags, int screenX, int screenY, HWND owner);
// The open pop-up menu window of this thread, or 0.
HWND SkinMenu_GetOpenPopup();
