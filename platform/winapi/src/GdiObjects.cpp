// The GDI handle table, stock objects and the object-creating calls.
#include "GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>
#include <mutex>
#include <utility>

namespace gdi {
namespace {

// Keeps GDI objects in one locked table and gives programs integer handles to them, with stock
// objects in a fixed range beside it. The creating calls build an object and pass it to Insert;
// later calls turn the handle back into a shared pointer with Find or FindDc. A DC holds shared
// pointers to its selected objects and counts them, for its current and its saved states, and
// Erase refuses an object whose count is not zero. Drawing starts with GetTarget, which resolves a
// DC to surface pixels, origin and clip; code that writes those pixels directly reports it with
// Touched.
std::mutex& TableLock() {
  static std::mutex m;
  return m;
}

// GDI handles live apart from window and kernel handles, from 0x40000000
// up: a slot number in the low 20 bits and the slot's use count in the 10
// above. A freed slot is taken again only after every slot freed before it
// (oldest first), each time with the next count, so a program that makes and
// deletes objects for weeks never runs out, and a stale handle finds nothing
// until its slot has been used 1024 times more.
constexpr uint32_t kHandleBase = 0x40000000u;
// 20 slot bits, 10 use bits and the two top bits of the base fill the 32-bit handle.
constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kUseMask = 0x3FFu;

// `object` is null while the slot is free.
struct Slot {
  std::shared_ptr<Object> object;
  // Grows at each deletion. Only its low 10 bits enter the handle, which is where the 1024 uses
  // come from.
  uint32_t uses = 0;
};

// Guarded by TableLock. The vector may move when it grows, so a Slot pointer must not be kept past
// the lock.
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never handed out
  std::deque<uint32_t> freed;
};

// For example, slot 5 after two deletions gives 0x40200005.
uint32_t HandleOf(uint32_t slot, uint32_t uses) { return kHandleBase | ((uses & kUseMask) << kSlotBits) | slot; }

Table& GetTable() {
  static Table* t = new Table();  // outlives static destructors of callers
  return *t;
}

// Below kHandleBase, with both top bits clear, so a stock handle cannot be mistaken for a table
// handle.
constexpr uint32_t kStockBase = 0x3F000000u;  // stock objects: base + index

// Builds one stock object with its fixed handle. An index with no stock object here gives null,
// which GetStockObject passes on as 0.
std::shared_ptr<Object> MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH: case LTGRAY_BRUSH: case GRAY_BRUSH: case DKGRAY_BRUSH: case BLACK_BRUSH:
    case NULL_BRUSH: {
      static const COLORREF colors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                        RGB(64, 64, 64), RGB(0, 0, 0), 0};
      auto b = std::make_shared<Brush>();
      // The colour table is indexed by the brush constant itself, so its order must follow those
      // constants.
      b->color = colors[index];
      // The null brush is recognised by this flag; its colour entry is only a filler.
      b->null = index == NULL_BRUSH;
      b->stock = true;
      b->handle = kStockBase + index;
      return b;
    }
    case WHITE_PEN: case BLACK_PEN: case NULL_PEN: {
      auto p = std::make_shared<Pen>();
      p->color = index == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
      p->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
      p->stock = true;
      p->handle = kStockBase + index;
      return p;
    }
    case DEFAULT_GUI_FONT: {
      auto f = std::make_shared<Font>();
      // Negative, so DescribeFont takes it as an em of 12 pixels rather than a cell height.
      f->lf.lfHeight = -12;
      f->lf.lfWeight = FW_NORMAL;
      std::strcpy(f->lf.lfFaceName, "\xCB\xCE\xCC\xE5");  // 宋体
      f->stock = true;
      f->handle = kStockBase + index;
      return f;
    }
    default:
      return nullptr;
  }
}

// All stock objects are made together on the first call and the array never changes afterwards, so
// reading it needs no lock. Every caller shares the same object for an index.
std::shared_ptr<Object> Stock(int index) {
  static std::once_flag once;
  static std::shared_ptr<Object> stock[DEFAULT_GUI_FONT + 1];
  std::call_once(once, [] {
    for (int i = 0; i <= DEFAULT_GUI_FONT; ++i) stock[i] = MakeStock(i);
  });
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  return stock[index];
}

}  // namespace

// On failure `surface` stays null instead of an exception being thrown, so whoever creates a
// bitmap must check it. An alpha bitmap keeps cairo's initial transparent pixels.
Bitmap::Bitmap(int w, int h, bool alpha) : Object(Kind::Bitmap), width(w), height(h) {
  surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  // cairo reports failure through an error surface rather than a null pointer, so the status has
  // to be asked.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    surface = nullptr;
    return;
  }
  if (!alpha) {
    // A new compatible bitmap is black, as the screen's are.
    cairo_surface_flush(surface);
    auto* p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    // Fills whole strides, padding included. The top byte is set as well, because opaque bitmaps
    // here keep 0xFF there.
    std::fill(p, p + size_t(cairo_image_surface_get_stride(surface) / 4) * h, 0xFF000000u);
    cairo_surface_mark_dirty(surface);
  }
}

Bitmap::~Bitmap() {
  if (surface) cairo_surface_destroy(surface);
}

// Drops the reference CreateCanvasDc took. For a foreign window's DC this may be the last one,
// which then also releases the mapping attached to the surface.
Dc::~Dc() {
  if (canvas) cairo_surface_destroy(canvas);
}

// Puts the object in a slot and writes the resulting handle into it. Null objects and a full table
// give 0; in that case the table keeps no reference.
HGDIOBJ Insert(std::shared_ptr<Object> obj) {
  if (!obj) return 0;
  std::lock_guard<std::mutex> lock(TableLock());
  Table& t = GetTable();
  uint32_t slot;
  if (!t.freed.empty()) {
    // The front is the slot freed longest ago, which delays the reuse of any one handle as long as
    // possible.
    slot = t.freed.front();
    t.freed.pop_front();
  } else if (t.slots.size() <= kSlotMask) {
    // The new index equals the old size. With slot 0 reserved, 1,048,575 objects can live at once.
    slot = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  } else {
    return 0;  // a million objects at once: the platform refuses too
  }
  Slot& s = t.slots[slot];
  // Erase has already raised `uses`, so a reused slot gives a different handle from its previous
  // one.
  uint32_t h = HandleOf(slot, s.uses);
  obj->handle = h;
  s.object = std::move(obj);
  return h;
}

namespace {
// The slot a live handle names, or null.
Slot* SlotOf(Table& t, HGDIOBJ h) {
  // The two top bits must be exactly 01, which turns away stock handles and anything from
  // 0x80000000 up. The caller holds TableLock for this call and for as long as it uses the result.
  if ((h & 0xC0000000u) != kHandleBase) return nullptr;
  uint32_t slot = h & kSlotMask;
  if (slot == 0 || slot >= t.slots.size()) return nullptr;
  Slot& s = t.slots[slot];
  // Comparing the whole handle catches stale ones: once slot 5 has moved from use 2 to 3,
  // 0x40200005 no longer matches 0x40300005.
  return (s.object && HandleOf(slot, s.uses) == h) ? &s : nullptr;
}
}  // namespace

// Stock handles are answered without the table lock. The shared pointer keeps the object alive for
// the caller even if another thread erases the handle meanwhile.
std::shared_ptr<Object> Find(HGDIOBJ h) {
  if (h >= kStockBase && h <= kStockBase + DEFAULT_GUI_FONT) return Stock(int(h - kStockBase));
  std::lock_guard<std::mutex> lock(TableLock());
  Slot* s = SlotOf(GetTable(), h);
  return s ? s->object : nullptr;
}

std::shared_ptr<Dc> FindDc(HDC h) { return FindAs<Dc>(h, Kind::Dc); }

// Fails for unknown handles and for objects still selected somewhere. Other holders of the shared
// pointer may go on using the object; only the handle ends here.
bool Erase(HGDIOBJ h) {
  // Declared before the lock so that it is destroyed after the unlock; an object's destructor may
  // free a surface or a mapping.
  std::shared_ptr<Object> gone;  // destroyed outside the lock
  std::lock_guard<std::mutex> lock(TableLock());
  Table& t = GetTable();
  Slot* s = SlotOf(t, h);
  if (s == nullptr || s->object->selections > 0) return false;
  gone = std::move(s->object);
  // Makes the old handle stale before the slot can be handed out again.
  ++s->uses;
  t.freed.push_back(h & kSlotMask);
  return true;
}

// The 1x1 bitmap of a DC that has had none selected. It sits in the table so that SelectObject can
// return a handle for it and take it back, and the stock mark makes DeleteObject leave it alone.
std::shared_ptr<Bitmap> DefaultBitmap() {
  static auto b = [] {
    auto bm = std::make_shared<Bitmap>(1, 1, false);
    bm->stock = true;
    Insert(bm);
    return bm;
  }();
  return b;
}
// The cast is unchecked, as in the two functions below: the index must name a stock object of that
// kind.
std::shared_ptr<Pen> StockPen(int index) { return std::static_pointer_cast<Pen>(Stock(index)); }
std::shared_ptr<Brush> StockBrush(int index) { return std::static_pointer_cast<Brush>(Stock(index)); }
std::shared_ptr<Font> StockFont() { return std::static_pointer_cast<Font>(Stock(DEFAULT_GUI_FONT)); }

namespace {

// Only sets the pointers. The caller must follow with CountSelections(state, 1) once the state is
// final, or the counts go wrong when the DC is deleted.
void InitState(DcState& s) {
  s.bitmap = DefaultBitmap();
  s.pen = StockPen(BLACK_PEN);
  s.brush = StockBrush(WHITE_BRUSH);
  s.font = StockFont();
}

// Selection counts keep a selected object from being deleted.
void CountSelections(const DcState& s, int delta) {
  // Erase reads the counts under the same lock. A canvas DC has no bitmap, hence the null test.
  std::lock_guard<std::mutex> lock(TableLock());
  for (Object* o : {static_cast<Object*>(s.bitmap.get()), static_cast<Object*>(s.pen.get()),
                    static_cast<Object*>(s.brush.get()), static_cast<Object*>(s.font.get())}) {
    if (o) o->selections += delta;
  }
}

// `from` less every rectangle of `holes`, as rectangles that do not overlap.
std::vector<RECT> SubtractRects(const RECT& from, const std::vector<RECT>& holes) {
  // Each hole is cut from all pieces left by the holes before it. Full-width bands above and below
  // come first, then the left and right remains between them. Cutting (2,2,5,5) from (0,0,10,10)
  // leaves (0,0,10,2), (0,5,10,10), (0,2,2,5) and (5,2,10,5).
  std::vector<RECT> pieces{from};
  for (const RECT& h : holes) {
    std::vector<RECT> next;
    for (const RECT& p : pieces) {
      // Right and bottom edges are exclusive, so rectangles that merely touch do not overlap.
      if (h.left >= p.right || h.right <= p.left || h.top >= p.bottom || h.bottom <= p.top) {
        next.push_back(p);
        continue;
      }
      LONG top = std::max(p.top, h.top), bottom = std::min(p.bottom, h.bottom);
      if (p.top < top) next.push_back(RECT{p.left, p.top, p.right, top});
      if (bottom < p.bottom) next.push_back(RECT{p.left, bottom, p.right, p.bottom});
      if (p.left < h.left) next.push_back(RECT{p.left, top, h.left, bottom});
      if (h.right < p.right) next.push_back(RECT{h.right, top, p.right, bottom});
    }
    pieces.swap(next);
  }
  // Empty when the holes cover everything.
  return pieces;
}

}  // namespace

// Makes a DC that draws on a given surface instead of a selected bitmap. It takes its own surface
// reference, so the caller still releases the one it holds. `visible` and `excluded` are in
// surface pixels; `origin` is where the DC's (0,0) lies on the surface.
HDC CreateCanvasDc(HWND hwnd, cairo_surface_t* canvas, POINT origin, RECT visible, std::vector<RECT> excluded) {
  auto dc = std::make_shared<Dc>();
  InitState(dc->state);
  // Cleared before counting, so the default bitmap is not counted for a DC that does not hold it.
  dc->state.bitmap = nullptr;
  dc->memory = false;
  dc->canvas = cairo_surface_reference(canvas);
  dc->canvasOrigin = origin;
  dc->canvasVisible = visible;
  dc->canvasExcluded = std::move(excluded);
  dc->hwnd = hwnd;
  CountSelections(dc->state, 1);
  return Insert(dc);
}

// Finds where a DC draws now: the selected bitmap for a memory DC, the canvas otherwise. The clip
// is narrowed step by step in surface pixels. False means nothing can be drawn, and `t` may then
// be partly filled. The result is a snapshot: ask again after changing selection, origin or clip.
bool GetTarget(Dc& dc, Target& t) {
  cairo_surface_t* s = dc.memory ? (dc.state.bitmap ? dc.state.bitmap->surface : nullptr) : dc.canvas;
  if (!s) return false;
  t.surface = s;
  t.width = cairo_image_surface_get_width(s);
  t.height = cairo_image_surface_get_height(s);
  // From here on the stride counts pixels, not bytes.
  t.stride = cairo_image_surface_get_stride(s) / 4;
  RECT clip{0, 0, t.width, t.height};
  POINT base{0, 0};
  if (!dc.memory) {
    base = dc.canvasOrigin;
    clip = dc.canvasVisible;
    // Holding the visible area to the surface keeps direct pixel writes inside its memory.
    clip.left = std::max<LONG>(clip.left, 0);
    clip.top = std::max<LONG>(clip.top, 0);
    clip.right = std::min<LONG>(clip.right, t.width);
    clip.bottom = std::min<LONG>(clip.bottom, t.height);
  }
  // Adding these takes DC coordinates to surface pixels: canvas origin 10 and viewport 5 put x = 3
  // at column 18.
  t.originX = base.x + dc.state.viewport.x;
  t.originY = base.y + dc.state.viewport.y;
  // The clip is stored in DC coordinates, so the origin is added before it is intersected.
  if (dc.state.hasClip) {
    clip.left = std::max<LONG>(clip.left, dc.state.clip.left + t.originX);
    clip.top = std::max<LONG>(clip.top, dc.state.clip.top + t.originY);
    clip.right = std::min<LONG>(clip.right, dc.state.clip.right + t.originX);
    clip.bottom = std::min<LONG>(clip.bottom, dc.state.clip.bottom + t.originY);
  }
  if (clip.right <= clip.left || clip.bottom <= clip.top) return false;
  t.clip = clip;
  // A memory DC has no excluded areas, so its clip stays one piece.
  t.pieces = SubtractRects(clip, dc.memory ? std::vector<RECT>{} : dc.canvasExcluded);
  if (t.pieces.empty()) return false;
  // Drawing cairo still holds back must reach the memory before the pixels are read or written
  // directly.
  cairo_surface_flush(s);
  t.pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  return t.pixels != nullptr;
}

// The clip is set before the translation because the pieces are already in surface pixels;
// afterwards callers draw in DC coordinates. The caller destroys the context.
cairo_t* CreateContext(const Target& t) {
  cairo_t* cr = cairo_create(t.surface);
  for (const RECT& p : t.pieces) cairo_rectangle(cr, p.left, p.top, p.right - p.left, p.bottom - p.top);
  cairo_clip(cr);
  cairo_translate(cr, t.originX, t.originY);
  return cr;
}

// Marks the bounding clip rather than each piece, which covers any write made within the pieces.
// Call it after direct writes and before cairo draws on the surface again.
void Touched(const Target& t) {
  cairo_surface_mark_dirty_rectangle(t.surface, t.clip.left, t.clip.top, t.clip.right - t.clip.left,
                                     t.clip.bottom - t.clip.top);
}

// Takes surface pixels, so the caller adds the origin first.
bool InTarget(const Target& t, int x, int y) {
  for (const RECT& p : t.pieces) {
    if (x >= p.left && x < p.right && y >= p.top && y < p.bottom) return true;
  }
  return false;
}

// `area` is in surface pixels. It may come back as several rectangles, or none; they do not
// overlap, because the pieces do not.
std::vector<RECT> CutToTarget(const Target& t, const RECT& area) {
  std::vector<RECT> out;
  for (const RECT& p : t.pieces) {
    RECT r{std::max(area.left, p.left), std::max(area.top, p.top), std::min(area.right, p.right),
           std::min(area.bottom, p.bottom)};
    if (r.right > r.left && r.bottom > r.top) out.push_back(r);
  }
  return out;
}

// Writes `px` unchanged, so it must already have the surface's pixel layout and alpha. It does not
// mark the surface; the caller does that with Touched.
void FillDevice(const Target& t, int l, int top, int r, int b, uint32_t px) {
  for (const RECT& p : CutToTarget(t, RECT{l, top, r, b})) {
    for (int y = p.top; y < p.bottom; ++y) {
      std::fill(t.pixels + size_t(y) * t.stride + p.left, t.pixels + size_t(y) * t.stride + p.right, px);
    }
  }
}

}  // namespace gdi

using namespace gdi;

// The argument is ignored. The new DC starts on the shared 1x1 default bitmap, so a program
// selects its own bitmap before drawing.
HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_shared<Dc>();
  InitState(dc->state);
  CountSelections(dc->state, 1);
  return Insert(dc);
}

// Every saved state holds its own counts, so these are given back too; otherwise objects selected
// at a SaveDC could never be deleted.
BOOL DeleteDC(HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  CountSelections(dc->state, -1);
  for (auto& s : dc->saved) CountSelections(s, -1);
  Erase(hdc);
  return TRUE;
}

// The copied state shares the selected objects and is counted as another holder. The result is the
// level, starting at 1, that RestoreDC accepts.
int SaveDC(HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  CountSelections(dc->state, 1);
  return int(dc->saved.size());
}

// A positive number names a level, a negative one counts back from the newest. With three saved,
// -1 gives index 2 and 1 gives index 0; 0 and anything outside the stack are refused without a
// change.
BOOL RestoreDC(HDC hdc, int savedDc) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  int n = int(dc->saved.size());
  int index = savedDc < 0 ? n + savedDc : savedDc - 1;
  if (index < 0 || index >= n) return FALSE;
  CountSelections(dc->state, -1);
  dc->state = dc->saved[index];
  // The level being restored is skipped: its counts now belong to the current state. Only the
  // newer levels, which are dropped, give theirs back.
  for (int i = index + 1; i < n; ++i) CountSelections(dc->saved[i], -1);
  // Removes the restored level as well as the newer ones.
  dc->saved.resize(index);
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  switch (index) {
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    // The size of the whole surface, not of the clip; 0 when nothing can be drawn at present.
    case HORZRES: case VERTRES: {
      auto dc = FindDc(hdc);
      Target t;
      if (!dc || !GetTarget(*dc, t)) return 0;
      return index == HORZRES ? t.width : t.height;
    }
    default: return 0;
  }
}

// Replaces the selected object of the same kind and returns the old handle, so the program can
// select it back before deleting its own. 0 means nothing was changed, or that no object was
// selected before.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  auto dc = FindDc(hdc);
  auto obj = Find(h);
  if (!dc || !obj) return 0;
  std::shared_ptr<Object> old;
  HGDIOBJ oldHandle = 0;
  auto swap = [&](auto& slot) {
    using T = typename std::decay_t<decltype(slot)>::element_type;
    // Keeps the old object alive until its count is lowered below.
    old = slot;
    slot = std::static_pointer_cast<T>(obj);
  };
  switch (obj->kind) {
    case Kind::Bitmap:
      // A canvas DC is bound to its surface and takes no bitmap.
      if (!dc->memory) return 0;
      swap(dc->state.bitmap);
      break;
    case Kind::Pen: swap(dc->state.pen); break;
    case Kind::Brush: swap(dc->state.brush); break;
    case Kind::Font: swap(dc->state.font); break;
    default: return 0;
  }
  {
    std::lock_guard<std::mutex> lock(TableLock());
    // Counting up before down leaves the count unchanged when the object was already selected.
    obj->selections++;
    if (old) {
      old->selections--;
      oldHandle = old->handle;
    }
  }
  return oldHandle;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
  auto b = std::make_shared<Bitmap>(width, height, false);
  if (!b->surface) return 0;
  return Insert(b);
}

// Only 32-bit source bits are copied. With another depth the bitmap is still made, but it stays
// black.
HBITMAP CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits) {
  HBITMAP h = CreateCompatibleBitmap(0, width, height);
  if (h && bits && bitsPerPixel == 32) SetBitmapBits(h, DWORD(width) * height * 4, bits);
  return h;
}

// An unknown style becomes solid and a width below 1 becomes 1. The colour keeps its low 24 bits.
HPEN CreatePen(int style, int width, COLORREF color) {
  auto p = std::make_shared<Pen>();
  p->style = (style < PS_SOLID || style > PS_NULL) ? PS_SOLID : style;
  p->width = std::max(width, 1);
  p->color = color & 0xFFFFFF;
  return Insert(p);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->color = color & 0xFFFFFF;
  return Insert(b);
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return 0;
  auto f = std::make_shared<Font>();
  f->lf = *lf;
  // Ends the name even if the program filled the whole field, cutting off its last byte.
  f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  return Insert(f);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = BYTE(italic);
  lf.lfUnderline = BYTE(underline);
  lf.lfStrikeOut = BYTE(strikeOut);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  // The structure starts zeroed and one byte is left over, so a long name is cut but still
  // terminated. A null name leaves the face empty.
  if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

// `pointSize` is in tenths of a point, hence 720 = 72 * 10, and the added 360 rounds to nearest.
// At 96 dpi, 90 gives (8640 + 360) / 720 = 12, stored as -12 so that it means the em size.
HFONT CreatePointFont(int pointSize, LPCSTR faceName, HDC hdc) {
  LOGFONTA lf{};
  int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  if (dpi <= 0) dpi = 96;
  // Tenths of a point to pixels, rounded as MulDiv rounds.
  lf.lfHeight = -int((int64_t(pointSize) * dpi + 360) / 720);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

HGDIOBJ GetStockObject(int index) {
  if (!Stock(index)) return 0;
  // This base must stay equal to kStockBase, where Find looks stock handles up.
  return 0x3F000000u + index;
}

// DCs are refused because only DeleteDC gives back their selection counts. Stock objects report
// success and stay, and an object still selected into a DC gives FALSE.
BOOL DeleteObject(HGDIOBJ h) {
  auto obj = Find(h);
  if (!obj || obj->kind == Kind::Dc) return FALSE;
  if (obj->stock) return TRUE;
  return Erase(h) ? TRUE : FALSE;
}

UINT GetObjectType(HGDIOBJ h) {
  auto obj = Find(h);
  if (!obj) return 0;
  switch (obj->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Dc: return static_cast<Dc&>(*obj).memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

// A null `out` asks for the size needed; a buffer that is too small gets nothing and 0. Pens,
// brushes and DCs give 0 as well.
int GetObjectA(HGDIOBJ h, int size, LPVOID out) {
  auto obj = Find(h);
  if (!obj) return 0;
  if (obj->kind == Kind::Bitmap) {
    if (!out) return sizeof(BITMAP);
    if (size < int(sizeof(BITMAP))) return 0;
    auto& b = static_cast<Bitmap&>(*obj);
    BITMAP bm{};
    bm.bmWidth = b.width;
    bm.bmHeight = b.height;
    // The width of a packed row as GetBitmapBits delivers it, not the surface's stride.
    bm.bmWidthBytes = b.width * 4;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = 32;
    std::memcpy(out, &bm, sizeof bm);
    return sizeof(BITMAP);
  }
  if (obj->kind == Kind::Font) {
    if (!out) return sizeof(LOGFONTA);
    if (size < int(sizeof(LOGFONTA))) return 0;
    std::memcpy(out, &static_cast<Font&>(*obj).lf, sizeof(LOGFONTA));
    return sizeof(LOGFONTA);
  }
  return 0;
}

// Copies rows from the top, packed without stride padding, until the buffer or the bitmap ends,
// and returns the bytes copied. The last row may be partial: 10 pixels wide with 100 bytes gives
// 40, 40 and 20.
LONG GetBitmapBits(HBITMAP h, LONG size, LPVOID bits) {
  auto b = FindAs<Bitmap>(h, Kind::Bitmap);
  if (!b || !b->surface || !bits || size <= 0) return 0;
  cairo_surface_flush(b->surface);
  const auto* src = cairo_image_surface_get_data(b->surface);
  int stride = cairo_image_surface_get_stride(b->surface);
  LONG done = 0;
  auto* dst = static_cast<uint8_t*>(bits);
  for (int y = 0; y < b->height && done < size; ++y) {
    LONG n = std::min<LONG>(b->width * 4, size - done);
    std::memcpy(dst + done, src + size_t(y) * stride, size_t(n));
    done += n;
  }
  return done;
}

// The reverse of GetBitmapBits, with the same packed rows. Short input leaves the remaining pixels
// as they were.
LONG SetBitmapBits(HBITMAP h, DWORD size, const void* bits) {
  auto b = FindAs<Bitmap>(h, Kind::Bitmap);
  if (!b || !b->surface || !bits) return 0;
  cairo_surface_flush(b->surface);
  auto* dst = cairo_image_surface_get_data(b->surface);
  int stride = cairo_image_surface_get_stride(b->surface);
  LONG done = 0;
  const auto* src = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < b->height && DWORD(done) < size; ++y) {
    LONG n = std::min<LONG>(b->width * 4, LONG(size) - done);
    auto* row = reinterpret_cast<uint32_t*>(dst + size_t(y) * stride);
    std::memcpy(row, src + done, size_t(n));
    // Opaque bitmaps keep every pixel opaque.
    if (cairo_image_surface_get_format(b->surface) == CAIRO_FORMAT_RGB24) {
      // Only whole pixels are touched when the input ends inside one.
      for (LONG i = 0; i < n / 4; ++i) row[i] |= 0xFF000000u;
    }
    done += n;
  }
  cairo_surface_mark_dirty(b->surface);
  return done;
}

// Like the other setters here, it returns the previous value so that the caller can put it back.
// CLR_INVALID means the DC is unknown.
COLORREF SetTextColor(HDC hdc, COLORREF c) {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->state.textColor, c & 0xFFFFFF);
}
COLORREF GetTextColor(HDC hdc) {
  auto dc = FindDc(hdc);
  return dc ? dc->state.textColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC hdc, COLORREF c) {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->state.bkColor, c & 0xFFFFFF);
}
COLORREF GetBkColor(HDC hdc) {
  auto dc = FindDc(hdc);
  return dc ? dc->state.bkColor : CLR_INVALID;
}
int SetBkMode(HDC hdc, int mode) {
  auto dc = FindDc(hdc);
  // An unknown mode is refused and the current one kept; 0 doubles as the error result.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->state.bkMode, mode);
}
int GetBkMode(HDC hdc) {
  auto dc = FindDc(hdc);
  return dc ? dc->state.bkMode : 0;
}

// Takes effect at the next GetTarget, which adds this origin to the canvas origin.
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.viewport;
  dc->state.viewport = POINT{x, y};
  return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, POINT* origin) {
  auto dc = FindDc(hdc);
  if (!dc || !origin) return FALSE;
  *origin = dc->state.viewport;
  return TRUE;
}

// The clip can only shrink here: 0..100 met by 50..200 becomes 50..100. To widen it again, restore
// a state saved earlier.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;  // ERROR
  RECT r{left, top, right, bottom};
  if (dc->state.hasClip) {
    r.left = std::max(r.left, dc->state.clip.left);
    r.top = std::max(r.top, dc->state.clip.top);
    r.right = std::min(r.right, dc->state.clip.right);
    r.bottom = std::min(r.bottom, dc->state.clip.bottom);
  }
  dc->state.hasClip = true;
  // An empty result is stored too; GetTarget then fails and nothing is drawn.
  dc->state.clip = r;
  return (r.right > r.left && r.bottom > r.top) ? 2 : 1;  // SIMPLEREGION : NULLREGION
}

// Returns the handle without counting a selection. A canvas DC has no bitmap and gives 0 for
// OBJ_BITMAP.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  std::shared_ptr<Object> cur;
  switch (type) {
    case OBJ_PEN: cur = dc->state.pen; break;
    case OBJ_BRUSH: cur = dc->state.brush; break;
    case OBJ_FONT: cur = dc->state.font; break;
    case OBJ_BITMAP: cur = dc->state.bitmap; break;
    default: return 0;
  }
  return cur ? cur->handle : 0;
}
