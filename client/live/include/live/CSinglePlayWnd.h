// The window the worker draws video into. The client paints only its
// background, title, status text and overlays, and never over the video
// while the worker draws, unless another window overlaps it. Mouse
// gestures become messages to the parent (a play cell).
#pragma once

#include <memory>

#include "core/ImageCache.h"
#include "live/CPTZButton.h"
#include "mfc/CString.h"
#include "mfc/CWnd.h"

class CSinglePlayWnd : public CWnd {
 public:
  static constexpr int kPtzButtons = 10;

  CSinglePlayWnd();
  ~CSinglePlayWnd() override;

  void SetTitle(const CString& title, const CString& status);
  void SetTitleFlag(int show);
  void ShowCloseIcons(int show) { m_bShowIcons = show; }
  void SetDigitalZoomMode(int on);
  void Set3DZoomMode(int on);
  void ShowPTZButtons(int show);
  void ShowCellNumber(int show, int index);
  void GetVideoSize(int& width, int& height) const;
  int IsObscured() const;
  // The worker that drew the video is gone: the window paints itself again.
  void EndWorkerDrawing();

  // Read back for the owner and the tests.
  int IsDigitalZoomMode() const { return m_bDigitalZoom; }
  int Is3DZoomMode() const { return m_b3DZoom; }
  int IsIconsShown() const { return m_bShowIcons; }
  int IsWorkerDrawing() const { return m_nWorkerDrawing; }
  int IsObscuredFlag() const { return m_bObscured; }
  int StatusFontPoints() const { return m_hStatusFont == m_hFont16 ? 16 : 12; }
  const CString& GetTitle() const { return m_strTitle; }
  const CString& GetStatus() const { return m_strStatus; }
  int IsStatusShown() const { return m_bShowStatus; }
  CPTZButton* GetPTZButton(int i) const { return i >= 0 && i < kPtzButtons ? m_ptz[i].get() : nullptr; }
  const RECT& GetPTZRect(int i) const { return m_ptzRect[i]; }
  CPTZButton* GetNumberLabel() const { return m_label.get(); }
  const RECT& GetCloseBox() const { return m_closeBox; }
  const RECT& GetNextBox() const { return m_nextBox; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnSize(int width, int height);
  void OnPaint();
  void PlacePTZButtons();
  void OnLButtonDown(POINT pt);
  void OnLButtonUp(POINT pt);
  void OnMouseMove(POINT pt);
  void OnMouseWheel(short delta, POINT screenPt);
  LPARAM ClientSize() const;
  POINT ClampToClient(POINT pt) const;
  void PostToParent(UINT message, WPARAM wParam, LPARAM lParam) const;

  CString m_strStatus;
  int m_bShowStatus = 0;
  HBRUSH m_hBkBrush = 0;
  COLORREF m_bkColour;
  COLORREF m_textColour;
  HFONT m_hStatusFont = 0;
  HFONT m_hFont12 = 0;
  HFONT m_hFont16 = 0;
  HFONT m_hFont10 = 0;
  RECT m_client{0, 0, 0, 0};
  CString m_strTitle;
  RECT m_closeBox{0, 0, 0, 0};
  bool m_bCloseHover = false;
  CImageCache m_imageCache;
  std::unique_ptr<Gdiplus::Image> m_closeImage;
  std::unique_ptr<Gdiplus::Image> m_nextImage;
  std::unique_ptr<Gdiplus::Image> m_nextHoverImage;
  int m_bShowIcons = 0;
  bool m_bNextHover = false;
  RECT m_nextBox{0, 0, 0, 0};
  int m_bDigitalZoom = 0;
  int m_b3DZoom = 0;
  POINT m_dragStart{0, 0};
  bool m_bDragging = false;
  DWORD m_lastMoveTick = 0;
  DWORD m_lastWheelTick = 0;
  std::unique_ptr<CPTZButton> m_ptz[kPtzButtons];
  RECT m_ptzRect[kPtzButtons] = {};
  int m_bShowPTZ = 0;
  std::unique_ptr<CPTZButton> m_label;
  RECT m_labelRect{0, 0, 0, 0};
  int m_nVideoWidth = 0;
  int m_nVideoHeight = 0;
  int m_nWorkerDrawing = 0;
  int m_bObscured = 0;
};
