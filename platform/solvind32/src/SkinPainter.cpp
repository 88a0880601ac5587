// Drawing of the controls with GDI (and GDI+ for image files).
#include <map>
#include <memory>
#include <mutex>

#include "CSkinForm.h"
#include "SkinEdit.h"
#include "codepage/codepage.h"
#include "winapi/gdiplus.h"

namespace {

constexpr COLORREF kBorder = RGB(0xB8, 0xC0, 0xCC);
constexpr COLORREF kAccent = RGB(0x2B, 0x6C, 0xC4);
constexpr COLORREF kFace = RGB(0xE6, 0xEA, 0xF0);
constexpr COLORREF kPressed = RGB(0xC8, 0xD0, 0xDC);
constexpr COLORREF kDisabled = RGB(0xA0, 0xA0, 0xA0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

void Fill(HDC hdc, const RECT& r, COLORREF c) {
  if (c == CLR_INVALID) return;
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

void Frame(HDC hdc, const RECT& r, COLORREF c) {
  if (c == CLR_INVALID) return;
  HBRUSH b = CreateSolidBrush(c);
  FrameRect(hdc, &r, b);
  DeleteObject(b);
}

void Text(HDC hdc, const std::string& text, RECT r, UINT align, COLORREF color, bool wrap = false) {
  if (text.empty()) return;
  SetTextColor(hdc, color);
  int n = static_cast<int>(text.size());
  if (!wrap && text.find('\n') == std::string::npos) {
    DrawTextA(hdc, text.c_str(), n, &r, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    return;
  }
  // Several lines, centred as a block.
  RECT need = r;
  DrawTextA(hdc, text.c_str(), n, &need, align | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  int spare = (r.bottom - r.top) - (need.bottom - need.top);
  if (spare > 0) r.top += spare / 2;
  DrawTextA(hdc, text.c_str(), n, &r, align | DT_WORDBREAK | DT_NOPREFIX);
}

// Image files are read once per process and kept.
Gdiplus::Image* LoadImageFile(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Gdiplus::Image>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(path);
  if (it == cache.end()) {
    std::wstring wide = codepage::ToWide(path, codepage::CP_UTF8);
    auto img = std::make_unique<Gdiplus::Image>(wide.c_str());
    if (img->GetLastStatus() != Gdiplus::Ok || img->GetWidth() == 0) img.reset();
    it = cache.emplace(path, std::move(img)).first;
  }
  return it->second.get();
}

void DrawImage(CSkinForm& form, HDC hdc, const std::string& name, const RECT& r) {
  CSkinImage* image = name.empty() ? nullptr : form.Skin().FindImage(name);
  if (image == nullptr) return;
  Gdiplus::Image* file = image->path.empty() ? nullptr : LoadImageFile(image->path);
  if (file) {
    Gdiplus::Graphics g(hdc);
    g.DrawImage(file, static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                static_cast<int>(r.bottom - r.top));
  } else {
    Fill(hdc, r, image->color);
  }
}

void PaintBox(HDC hdc, const CSkinCtrl* c, bool round) {
  int size = 14;
  int top = c->rect.top + (c->rect.bottom - c->rect.top - size) / 2;
  RECT box{c->rect.left, top, c->rect.left + size, top + size};
  Fill(hdc, box, kWhite);
  Frame(hdc, box, c->Enabled() ? kAccent : kDisabled);
  if (c->checked) {
    RECT mark = box;
    InflateRect(&mark, round ? -4 : -3, round ? -4 : -3);
    Fill(hdc, mark, kAccent);
  }
  RECT label = c->rect;
  label.left += size + 6;
  Text(hdc, c->text, label, DT_LEFT, c->Enabled() ? c->textColor : kDisabled);
}

void PaintSlider(CSkinForm& form, HDC hdc, const CSkinCtrl* c) {
  int mid = (c->rect.top + c->rect.bottom) / 2;
  RECT track{c->rect.left, mid - 2, c->rect.right, mid + 2};
  Fill(hdc, track, kBorder);
  RECT thumb = form.SliderThumb(c);
  RECT done{c->rect.left, mid - 2, thumb.left, mid + 2};
  Fill(hdc, done, kAccent);
  Fill(hdc, thumb, c->pressed ? kPressed : kFace);
  Frame(hdc, thumb, kAccent);
}

void PaintList(HDC hdc, const CSkinCtrl* c) {
  Fill(hdc, c->rect, c->bkColor == CLR_INVALID ? kWhite : c->bkColor);
  if (c->headerHeight > 0) {
    RECT head{c->rect.left, c->rect.top, c->rect.right, c->rect.top + c->headerHeight};
    Fill(hdc, head, kFace);
    int x = c->rect.left;
    for (const auto& col : c->columns) {
      RECT cell{x + 4, head.top, x + col.width, head.bottom};
      Text(hdc, col.title, cell, DT_LEFT, c->textColor);
      x += col.width;
    }
  }
  for (const auto& row : c->children) {
    if (row->shown && row->rowSelected) Fill(hdc, row->rect, RGB(0xD6, 0xE6, 0xFA));
  }
}

void PaintHorizontalBar(HDC hdc, const CSkinCtrl* c) {
  int overflow = CSkinForm::ListOverflow(c);
  if (!c->scrollBar || overflow <= 0) return;
  int width = c->rect.right - c->rect.left;
  RECT bar{c->rect.left, c->rect.bottom - 8, c->rect.right, c->rect.bottom};
  Fill(hdc, bar, kFace);
  int thumbW = std::max(12, width * width / (width + overflow));
  int left = bar.left + (width - thumbW) * c->scrollX / overflow;
  RECT thumb{left, bar.top + 1, left + thumbW, bar.bottom - 1};
  Fill(hdc, thumb, kBorder);
}

void PaintScrollBar(HDC hdc, const CSkinCtrl* c) {
  PaintHorizontalBar(hdc, c);
  int rows = static_cast<int>(c->children.size());
  int area = c->rect.bottom - c->rect.top - c->headerHeight;
  int visible = std::max(1, area / std::max(1, c->rowHeight));
  if (!c->scrollBar || rows <= visible) return;
  RECT bar{c->rect.right - 8, c->rect.top + c->headerHeight, c->rect.right, c->rect.bottom};
  Fill(hdc, bar, kFace);
  int thumbH = std::max(12, area * visible / rows);
  int top = bar.top + (area - thumbH) * c->topRow / std::max(1, rows - visible);
  RECT thumb{bar.left + 1, top, bar.right - 1, top + thumbH};
  Fill(hdc, thumb, kBorder);
}

void PaintSelf(CSkinForm& form, HDC hdc, CSkinCtrl* c) {
  COLORREF text = c->Enabled() ? c->textColor : kDisabled;
  switch (c->kind) {
    case SkinKind::Label:
      Fill(hdc, c->rect, c->bkColor);
      Text(hdc, c->text, c->rect, c->align, text, c->wrap);
      break;
    case SkinKind::Button:
    case SkinKind::Close: {
      COLORREF face = c->bkColor == CLR_INVALID ? kFace : c->bkColor;
      Fill(hdc, c->rect, c->pressed ? kPressed : face);
      DrawImage(form, hdc, c->image, c->rect);
      Frame(hdc, c->rect, c->borderColor == CLR_INVALID ? kBorder : c->borderColor);
      Text(hdc, c->kind == SkinKind::Close && c->text.empty() ? std::string("X") : c->text, c->rect, c->align,
           text);
      break;
    }
    case SkinKind::Check: PaintBox(hdc, c, false); break;
    case SkinKind::Radio: PaintBox(hdc, c, true); break;
    case SkinKind::Edit: {
      Fill(hdc, c->rect, c->Enabled() ? kWhite : kFace);
      Frame(hdc, c->rect, form.Focused() == c ? kAccent : kBorder);
      skinedit::Paint(form, hdc, c, text, form.Focused() == c);
      break;
    }
    case SkinKind::Combo: {
      Fill(hdc, c->rect, kWhite);
      Frame(hdc, c->rect, kBorder);
      RECT r = c->rect;
      r.left += 4;
      r.right -= 18;
      Text(hdc, c->text, r, DT_LEFT, text);
      RECT arrow{c->rect.right - 18, c->rect.top, c->rect.right, c->rect.bottom};
      Text(hdc, "v", arrow, DT_CENTER, text);
      break;
    }
    case SkinKind::Slider: PaintSlider(form, hdc, c); break;
    case SkinKind::List: PaintList(hdc, c); break;
    case SkinKind::TitleBar:
      Fill(hdc, c->rect, c->bkColor == CLR_INVALID ? kAccent : c->bkColor);
      {
        // The title follows an icon at the bar's left end.
        RECT r = c->rect;
        r.left += 10;
        for (const auto& child : c->children) {
          if (child->kind == SkinKind::Image && child->rect.left < c->rect.left + 40) r.left = child->rect.right + 6;
        }
        Text(hdc, c->text.empty() ? form.Title() : c->text, r, DT_LEFT, c->textColor);
      }
      break;
    case SkinKind::Image:
      Fill(hdc, c->rect, c->bkColor);
      DrawImage(form, hdc, c->image, c->rect);
      break;
    case SkinKind::Row:
      if (c->groupHeader) {
        Fill(hdc, c->rect, RGB(0xEC, 0xEF, 0xF4));
        RECT r = c->rect;
        r.left += 8;
        Text(hdc, c->text, r, DT_LEFT, RGB(0x23, 0x39, 0x5B));
        Fill(hdc, RECT{c->rect.left, c->rect.bottom - 1, c->rect.right, c->rect.bottom}, kBorder);
        break;
      }
      [[fallthrough]];
    case SkinKind::Panel:
    case SkinKind::Cell:
    case SkinKind::Host:
      Fill(hdc, c->rect, c->bkColor);
      DrawImage(form, hdc, c->image, c->rect);
      Frame(hdc, c->rect, c->borderColor);
      break;
  }
}

}  // namespace

void SkinPaintControl(CSkinForm& form, HDC hdc, CSkinCtrl* c) {
  if (!c->shown) return;
  int saved = SaveDC(hdc);
  IntersectClipRect(hdc, c->rect.left, c->rect.top, c->rect.right, c->rect.bottom);
  SelectObject(hdc, form.Skin().Font(c->font));
  SetBkMode(hdc, TRANSPARENT);
  PaintSelf(form, hdc, c);
  for (auto& child : c->children) SkinPaintControl(form, hdc, child.get());
  if (c->kind == SkinKind::List) PaintScrollBar(hdc, c);
  RestoreDC(hdc, saved);
}
