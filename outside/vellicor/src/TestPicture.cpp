/*
 * Paints colour bars with a caption through GDI, either straight into a window or into a memory
 * bitmap that GDI+ then encodes to a file. Both ways share Paint, so the two pictures differ only
 * in size and target.
 */
#include "TestPicture.h"

#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "winapi/gdiplus.h"

namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 288;

void Paint(HDC dc, const RECT& area, const std::string& caption) {
  static const COLORREF kBars[] = {RGB(192, 192, 192), RGB(192, 192, 0), RGB(0, 192, 192), RGB(0, 192, 0),
                                   RGB(192, 0, 192),   RGB(192, 0, 0),   RGB(0, 0, 192)};
  constexpr int kCount = sizeof kBars / sizeof kBars[0];
  const int width = area.right - area.left;
  for (int i = 0; i < kCount; ++i) {
    // Multiplying before dividing spreads the remainder, leaving no gap at the right edge: 352
    // pixels over 7 bars give edges at 0, 50, 100, 150, 201, 251, 301 and 352.
    RECT bar{area.left + width * i / kCount, area.top, area.left + width * (i + 1) / kCount, area.bottom};
    HBRUSH brush = CreateSolidBrush(kBars[i]);
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
  }
  SetBkMode(dc, 1);  // transparent
  SetTextColor(dc, RGB(255, 255, 255));
  TextOutA(dc, area.left + 8, area.top + 8, caption.c_str(), static_cast<int>(caption.size()));
}

bool EncoderFor(const wchar_t* mime, CLSID& out) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0) return false;
  std::vector<Gdiplus::ImageCodecInfo> codecs(count);
  if (Gdiplus::GetImageEncoders(count, size, codecs.data()) != Gdiplus::Ok) return false;
  for (const auto& codec : codecs) {
    if (std::wstring(codec.MimeType) == mime) {
      out = codec.Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

bool DrawTestPicture(HWND wnd, const std::string& caption) {
  HDC dc = GetDC(wnd);
  if (dc == 0) return false;
  RECT client{};
  GetClientRect(wnd, &client);
  Paint(dc, client, caption);
  ReleaseDC(wnd, dc);
  return true;
}

bool SaveTestPicture(const std::string& path, bool bmp, const std::string& caption) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
  HGDIOBJ old = SelectObject(dc, bitmap);
  Paint(dc, RECT{0, 0, kWidth, kHeight}, caption);
  // The bitmap has to be out of the device context before GDI+ reads it and before it can be
  // deleted.
  SelectObject(dc, old);
  bool saved = false;
  CLSID encoder{};
  if (EncoderFor(bmp ? L"image/bmp" : L"image/jpeg", encoder)) {
    Gdiplus::Bitmap picture(bitmap, nullptr);
    // Save takes a wide path, so the bytes of the path are converted as GBK.
    const std::wstring wide = codepage::ToWide(path, codepage::CP_GBK);
    saved = picture.Save(wide.c_str(), &encoder) == Gdiplus::Ok;
  }
  DeleteObject(bitmap);
  DeleteDC(dc);
  return saved;
}
