// One control of a form: its kind, place, look and state, and its children.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "solvind32/Solvind32.h"

class CSkinForm;

enum class SkinKind {
  Label, Edit, Button, Check, Radio, Combo, Slider, List, Image, Panel, Host, TitleBar, Close, Row, Cell, Progress, Calendar, ScrollBar
};

struct SkinComboItem {
  std::string text;
  intptr_t data = 0;
};

struct SkinColumn {
  std::string title;
  int width = 0;
  std::unique_ptr<CSkinCtrl> cellTemplate;  // laid out from the cell's top left
};

class CSkinCtrl {
 public:
  CSkinCtrl(SkinKind kind, std::string name) : kind(kind), name(std::move(name)) {}
  // A deep copy for a list cell; the copy belongs to `form`.
  std::unique_ptr<CSkinCtrl> Clone(CSkinForm* form) const;
  void Offset(int dx, int dy);  // moves itself and its children
  CSkinCtrl* Find(const std::string& name, bool deep);
  bool Visible() const;  // itself and every parent shown
  bool Enabled() const;
  bool Contains(POINT pt) const;
  void Invalidate();

  SkinKind kind;
  std::string name;
  CSkinForm* form = nullptr;
  CSkinCtrl* parent = nullptr;
  std::vector<std::unique_ptr<CSkinCtrl>> children;
  RECT rect{};  // form-client pixels

  // Look.
  std::string text;  // GBK
  std::string tooltip;
  std::string image;
  std::string font;
  COLORREF textColor = RGB(0x33, 0x33, 0x33);
  COLORREF bkColor = CLR_INVALID;      // none: transparent
  COLORREF borderColor = CLR_INVALID;  // none
  UINT align = DT_LEFT;
  bool wrap = false;  // long texts break into lines

  // State.
  bool shown = true;
  // A list row the program hid: it takes no place in the list.
  bool rowHidden = false;
  bool enabled = true;
  bool checked = false;
  // A check's third state (2 or 3, shown as mixed) set by the program: a
  // click leaves it for the program to resolve; 0 when the check is plain.
  int thirdState = 0;
  bool pressed = false;
  bool hovered = false;  // the mouse is over it
  int cursor = 0;        // the cursor shape over it (an IDC_ number), 0 the arrow
  std::string group;  // radios of one group in one parent exclude each other

  // Edit.
  int maxLength = 0;  // bytes, 0 without limit
  bool digitsOnly = false;
  size_t caret = 0;   // byte offset of the caret
  size_t anchor = 0;  // the other end of the selection
  int textScroll = 0; // pixels the text is scrolled to the left
  bool readOnly = false;
  bool multiLine = false;  // lines break at '\n' and at the box's width; no caret

  // Combo.
  std::vector<SkinComboItem> items;
  int curSel = -1;
  bool dropped = false;
  int itemHeight = 22;

  // Slider and progress bar.
  int minimum = 0;
  int maximum = 100;
  int position = 0;
  int page = 0;  // scroll bars: the part of the range in view

  // List.
  std::vector<SkinColumn> columns;
  int headerHeight = 0;
  int rowHeight = 24;
  bool scrollBar = false;
  int topRow = 0;
  int scrollX = 0;  // pixels the rows are scrolled to the left
  int selected = -1;  // the current row (the last clicked)
  bool multiSelect = false;

  // Month calendar: the selected date and the month shown.
  int year = 2024, month = 1, day = 1;
  int viewYear = 2024, viewMonth = 1;

  // Row of a list.
  int rowId = -1;
  int groupId = -1;         // the group the row is in (or heads), -1 none
  bool groupHeader = false; // the row that heads its group, with its title as text
  intptr_t itemData = 0;
  bool rowSelected = false;

  // Host.
  HWND hosted = 0;
};

const char* SkinKindName(SkinKind kind);
bool SkinKindFromName(const std::string& name, SkinKind* kind);
