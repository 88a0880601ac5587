// A small pop-up that shows a text near the mouse and never takes
// activation. Its window text holds the text too (GBK), for whoever reads
// what the tip shows.
#pragma once

#include <string>

#include "grisholt/CWndBase.h"

class CTipWnd : public CWndBase {
 public:
  LPCSTR GetWindowClassName() const override { return "CTipWnd"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool Create(HWND owner);
  // An empty text hides the tip.
  void SetText(const std::wstring& text);
  void MoveTo(int x, int y);
  void Hide();
  // Shows a state tip (a UI text key, or a GBK text itself) beside a client
  // point of window owner; an empty text hides it.
  void ShowStateText(const std::string& text, bool isKey, HWND owner, int x, int y);
  // Shows text above the point while the point lies over where text is
  // drawn centred in rect (client coordinates of owner); else hides.
  void ShowOverText(const std::wstring& text, const RECT& rect, HWND owner, int x, int y);

 private:
  void Paint();
  std::wstring m_text;
};
