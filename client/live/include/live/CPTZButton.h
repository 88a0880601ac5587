// A 17 x 17 button over the video: a PTZ direction or zoom step, or (code
// 40) the red cell-number label. Press and release each post the PTZ code
// to the parent.
#pragma once

#include <memory>

#include "core/ImageCache.h"
#include "mfc/CString.h"
#include "mfc/CWnd.h"

class CPTZButton : public CWnd {
 public:
  static constexpr int kNumberLabel = 40;

  CPTZButton() = default;
  ~CPTZButton() override;

  BOOL Create(CWnd* parent, int code, const RECT& rect);
  void SetCode(int code);
  void SetText(const CString& text);
  int GetCode() const { return m_nCode; }
  const CString& GetText() const { return m_strText; }
  bool IsHovered() const { return m_bHover; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC hdc);
  void OnTimer();

  int m_nCode = 0;
  std::unique_ptr<Gdiplus::Image> m_image;
  CImageCache m_imageCache;
  CString m_strText;
  bool m_bHover = false;
};
