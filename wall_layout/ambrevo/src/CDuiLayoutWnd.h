// The framed layout window: a skin-drawn frame with a title and a close
// box around one layout window, handing the layout window's notifications
// on to the caller with itself as wParam.
#pragma once

#include "CLayoutWnd.h"

class CSkinForm;
class CSkinCtrl;

constexpr UINT WM_LAYOUT_FRAME_CLOSE = 0x401;
constexpr UINT WM_LAYOUT_FRAME_MOVED = 0x402;
constexpr UINT WM_LAYOUT_FRAME_BUTTON = 0x442;

class CDuiLayoutWnd : public CLayoutWndBase {
 public:
  // The frame around a layout area of width x height.
  static constexpr int kFrameWidth = 8;
  static constexpr int kFrameHeight = 36;
  static constexpr int kMinArea = 100;

  LPCSTR GetWindowClassName() const override { return "CDuiLayoutWnd"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool Create(HWND parent, const RECT* rect) override;
  CLayoutWnd* GetLayoutWnd() override { return &m_layout; }
  void Refresh() override;
  bool SetWndPos(int x, int y, int width, int height) override;
  bool GetWndPos(int* x, int* y, int* width, int* height) override;

 private:
  void BuildForm();
  void OnSize(int width, int height);
  void PlaceInside(int w, int h);

  HWND m_owner = 0;
  CSkinForm* m_form = nullptr;
  CSkinCtrl* m_title = nullptr;
  CSkinCtrl* m_close = nullptr;
  CSkinCtrl* m_host = nullptr;
  CLayoutWnd m_layout;
};
