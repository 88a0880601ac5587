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

 private:
  void Paint();
  std::wstring m_text;
};
