// A form built on a window: its controls, the subclassing of the window,
// the handling of mouse and keyboard input and the notifications.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CSkin.h"
#include "CSkinCtrl.h"
#include "SkinListNotices.h"

class CSkinForm {
 public:
  // Builds the form `proto` of `skin` on hwnd and subclasses the window.
  CSkinForm(std::shared_ptr<CSkin> skin, const SkinFormProto& proto, HWND hwnd);
  ~CSkinForm();

  HWND Window() const { return hwnd_; }
  CSkin& Skin() { return *skin_; }
  CSkinCtrl* Root() { return root_.get(); }
  const std::string& Title() const { return title_; }
  COLORREF BkColor() const { return bkColor_; }
  COLORREF BorderColor() const { return borderColor_; }
  CSkinCtrl* Focused() const { return focus_; }
  void RegisterMessage(UINT message) { registered_.insert(message); }
  void Invalidate();
  void Draw(HDC hdc);

  // Places the rows of a list and what they host after a change.
  void LayoutList(CSkinCtrl* list);
  void LayoutHosted(CSkinCtrl* ctrl);
  void SetFocusCtrl(CSkinCtrl* ctrl);
  // Called before a control (a list row) goes, so that no state points at it.
  void Forget(CSkinCtrl* gone);
  // A removed row: hidden and kept until the window's last message, so that
  // notifications still queued with its controls find them.
  void Retire(std::unique_ptr<CSkinCtrl> row);
  void CheckRadio(CSkinCtrl* radio);
  void Notify(UINT message, CSkinCtrl* ctrl, LPARAM lParam = 0);
  void NotifyList(CSkinCtrl* list, int32_t kind, int row, int column, CSkinCtrl* ctrl);
  void SetSliderFromPoint(CSkinCtrl* slider, POINT pt);
  // Opens the combo's drop list, a pop-up window of its own under the box.
  void DropDown(CSkinCtrl* combo);
  void CloseDropList();
  HWND DropList() const { return dropList_; }
  // Width of the widest row of a list beyond its own width (0 when none).
  static int ListOverflow(const CSkinCtrl* list);
  RECT SliderThumb(const CSkinCtrl* slider) const;

  // The window's system menu, at its top left (Alt+Space) or at a right
  // click on the title bar (on a form without one: where no control lies);
  // false when not opened there.
  bool OpenSystemMenu();
  bool OpenSystemMenuAt(POINT client);

  // Whether the tooltip of the control under the mouse may stay: the control
  // and the window are shown, the mouse is still over it and no click has
  // been made on it since it became the one under the mouse.
  bool TooltipWanted();

  static LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  CSkinCtrl* HitTest(CSkinCtrl* ctrl, POINT pt);
  // The list, row and column under pt, when pt is over a row of a list.
  bool RowAt(CSkinCtrl* list, POINT pt, int* row, int* column);
  CSkinCtrl* ListOf(CSkinCtrl* ctrl);
  bool OnMouse(UINT message, WPARAM wParam, POINT pt);
  void OnButtonDown(POINT pt);
  void OnButtonUp(POINT pt);
  void OnMouseMove(POINT pt);
  // The control under the mouse: drawn in its hover state.
  void SetHot(CSkinCtrl* ctrl);
  void ShowTooltip();
  void OnListButton(UINT message, POINT pt);
  // The rows a press on `row` selects, by the Ctrl and Shift keys; true when
  // the selection changed.
  bool SelectRows(CSkinCtrl* list, int row);
  bool OnChar(unsigned char ch);
  bool OnKeyDown(int vk);
  // The window's client area changed: the form covers all of it.
  void OnSize();
  void Click(CSkinCtrl* ctrl);

  std::shared_ptr<CSkin> skin_;
  std::unique_ptr<CSkinCtrl> root_;
  std::string title_;
  COLORREF bkColor_;
  COLORREF borderColor_;
  HWND hwnd_;
  WNDPROC previous_ = nullptr;
  std::set<UINT> registered_;
  std::vector<std::pair<uint64_t, std::unique_ptr<CSkinCtrl>>> retired_;  // with their serials
  uint64_t retiredSerial_ = 0;
  SkinListNotices notices_;

  CSkinCtrl* focus_ = nullptr;
  CSkinCtrl* pressed_ = nullptr;
  CSkinCtrl* hot_ = nullptr;
  CSkinCtrl* clickedHot_ = nullptr;  // hot_ when it was clicked: no tooltip for it
  CSkinCtrl* dragging_ = nullptr;  // a slider while its thumb is held
  CSkinCtrl* scrolling_ = nullptr; // a scroll bar while its thumb is held
  int grab_ = 0;                   // where on the thumb it was taken
  CSkinCtrl* dropped_ = nullptr;   // the combo whose list is open
  HWND dropList_ = 0;              // its pop-up
  bool movingWindow_ = false;
  POINT moveFrom_{};
  unsigned char leadByte_ = 0;  // first byte of a double-byte character typed
};

// Paints one control and its children.
void SkinPaintControl(CSkinForm& form, HDC hdc, CSkinCtrl* ctrl);
