// A pop-up window of rows, the common part of pop-up menus and combo drop
// lists: it sits on top of every window of the program, is not cut by the
// form that opened it, keeps on the monitor, follows the mouse (hover) and
// the arrow keys, and goes when a row is chosen, on Esc or on a click
// anywhere else.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "winapi/windows.h"

struct SkinPopupRow {
  std::string text;  // GBK
  bool enabled = true;
  bool separator = false;
  UINT id = 0;  // a menu item's command
};

struct SkinPopupStyle {
  int rowHeight = 26;
  int separatorHeight = 7;
  int minWidth = 120;   // the width grows to the widest text
  int fixedWidth = 0;   // when set, the width
  int maxRows = 0;      // rows shown at once (0: all); the others scroll
  int textIndent = 14;
  // Where the point given lies on the pop-up: 0 its left (top) edge, 1 its
  // centre, 2 its right (bottom) edge.
  int alignX = 0;
  int alignY = 0;
  HFONT font = 0;       // the caller's; outlives the pop-up
  COLORREF text = RGB(0x33, 0x33, 0x33);
  COLORREF back = RGB(0xFF, 0xFF, 0xFF);
  COLORREF border = RGB(0xB8, 0xC0, 0xCC);
  COLORREF hover = RGB(0xE3, 0xEE, 0xFB);
  COLORREF chosen = RGB(0x2B, 0x6C, 0xC4);  // the current row of a combo
};

class CSkinPopupList {
 public:
  using Chosen = std::function<void(int row)>;
  using Closed = std::function<void()>;

  // Opens at the screen point (its top left); `below` is the height of the
  // control it drops from, so that without room beneath it opens above it.
  static HWND Open(HWND owner, std::vector<SkinPopupRow> rows, const SkinPopupStyle& style, POINT at, int below,
                   int current, Chosen chosen, Closed closed);
  // The pop-up of this thread that is open, or 0.
  static HWND Current();
  // The client point of a row's centre in an open pop-up.
  static bool RowPoint(HWND popup, int row, POINT* pt);
  // The row of a menu command, or -1.
  static int RowOfId(HWND popup, UINT id);
  static void Close(HWND popup);

 private:
  CSkinPopupList(HWND owner, std::vector<SkinPopupRow> rows, const SkinPopupStyle& style, int current,
                 Chosen chosen, Closed closed);
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  int Width() const;
  int Height() const;
  int RowTop(int row) const;  // client y, scrolled
  int RowAt(int y) const;
  void Paint(HWND hwnd);
  void Move(HWND hwnd, int step);  // arrow keys: the next row that can be chosen
  void Choose(HWND hwnd, int row);
  void Scroll(HWND hwnd, int rows);
  bool Choosable(int row) const;

  HWND owner_;
  std::vector<SkinPopupRow> rows_;
  SkinPopupStyle style_;
  int hover_ = -1;
  int current_ = -1;
  int top_ = 0;  // first row shown
  Chosen chosen_;
  Closed closed_;
};
