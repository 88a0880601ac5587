/*
 * Loads a picture through GDI+ and draws it scaled into a DC. The shorter Draw forms fill in the
 * missing rectangles and end in the last one, which does the drawing and refuses an empty image or
 * a null DC.
 */
#include "mfc/CImage.h"

#include "codepage/codepage.h"

CImage::~CImage() { Destroy(); }

HRESULT CImage::Load(const char* path) {
  Destroy();
  if (path == nullptr) return E_FAIL;
  std::wstring wide = codepage::ToWide(path, codepage::CP_GBK);
  // Done after widening, because a GBK trail byte can equal a backslash.
  for (wchar_t& c : wide) c = c == L'\\' ? L'/' : c;  // either separator, as the platform takes
  auto picture = std::make_unique<Gdiplus::Bitmap>(wide.c_str());
  if (picture->GetLastStatus() != Gdiplus::Ok || picture->GetWidth() == 0) return E_FAIL;
  picture_ = std::move(picture);
  return S_OK;
}

void CImage::Destroy() {
  // Handles given out by the HBITMAP operator die here, so callers must not keep them past Load or
  // Destroy.
  if (bitmap_ != 0) DeleteObject(bitmap_);
  bitmap_ = 0;
  picture_.reset();
}

int CImage::GetWidth() const { return picture_ ? static_cast<int>(picture_->GetWidth()) : 0; }
int CImage::GetHeight() const { return picture_ ? static_cast<int>(picture_->GetHeight()) : 0; }

BOOL CImage::Draw(HDC dc, int x, int y) const { return Draw(dc, x, y, GetWidth(), GetHeight()); }

BOOL CImage::Draw(HDC dc, int x, int y, int width, int height) const {
  return Draw(dc, RECT{x, y, x + width, y + height}, RECT{0, 0, GetWidth(), GetHeight()});
}

BOOL CImage::Draw(HDC dc, const RECT& dest) const { return Draw(dc, dest, RECT{0, 0, GetWidth(), GetHeight()}); }

BOOL CImage::Draw(HDC dc, const RECT& dest, const RECT& source) const {
  if (!picture_ || dc == 0) return FALSE;
  Gdiplus::Graphics g(dc);
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
  // Gdiplus::Rect takes a size, not edges: left 10 and right 110 become width 100.
  Gdiplus::Rect to(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top);
  return g.DrawImage(picture_.get(), to, source.left, source.top, source.right - source.left,
                     source.bottom - source.top, Gdiplus::UnitPixel) == Gdiplus::Ok;
}

CImage::operator HBITMAP() const {
  if (bitmap_ == 0 && picture_) picture_->GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &bitmap_);
  return bitmap_;
}
