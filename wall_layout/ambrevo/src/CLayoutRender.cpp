/*
 * Turns a layout model into GDI+ drawing. Draw stores the model and then paints from back to
 * front: background, grid windows, split cells, and last either the cycle plan or the selection.
 * The private drawing steps that read m_model depend on that call, while the public helpers for
 * icons, labels, numbers and check marks need only a rectangle and values, so cruise windows can
 * use them on their own. Fonts, text formats and picture pointers are set up once in the
 * constructor and shared by all drawing.
 */
#include "CLayoutRender.h"

#include <cstdio>

#include "LayoutVariant.h"
#include "PngCache.h"

using namespace Gdiplus;

namespace {

constexpr int kCloseMark = 16;

Rect ToRect(const RECT& r) { return Rect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

std::wstring Number(int n) {
  // Sixteen characters hold any 32-bit value: the longest, -2147483648, takes 11 plus the
  // terminator.
  wchar_t text[16];
  std::swprintf(text, 16, L"%d", n);
  return text;
}

}  // namespace

// The fonts are built from m_family, so it must stay declared before them in the class; members
// are initialized in declaration order, not in the order of this list.
CLayoutRender::CLayoutRender()
    : m_family(L"Arial"),
      m_font12(&m_family, 12, FontStyleRegular, UnitPixel),
      m_font14(&m_family, 14, FontStyleRegular, UnitPixel),
      m_font20(&m_family, 20, FontStyleRegular, UnitPixel) {
  m_centre.SetAlignment(StringAlignmentCenter);
  m_centre.SetLineAlignment(StringAlignmentCenter);
  // Far means right for the alignment and bottom for the line alignment. So m_farFar writes at the
  // bottom right, m_nearFar at the bottom left, and m_top centred at the upper edge.
  m_farFar.SetAlignment(StringAlignmentFar);
  m_farFar.SetLineAlignment(StringAlignmentFar);
  m_nearFar.SetAlignment(StringAlignmentNear);
  m_nearFar.SetLineAlignment(StringAlignmentFar);
  m_top.SetAlignment(StringAlignmentCenter);
  // The pointers are only borrowed from the cache; the defaulted destructor does not free them.
  for (int id : PngCache::kIds) m_images[id] = PngCache::GetImage(id);
}

void CLayoutRender::DrawPicture(Graphics& g, int id, int x, int y) const {
  auto it = m_images.find(id);
  if (it == m_images.end() || it->second == nullptr) return;  // a missing picture: nothing in its place
  Image* image = it->second;
  // Width and height are passed explicitly because GDI+ would otherwise scale the picture by its
  // stored resolution.
  g.DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}

int CLayoutRender::PictureWidth(int id) const {
  auto it = m_images.find(id);
  return it == m_images.end() || it->second == nullptr ? 0 : static_cast<int>(it->second->GetWidth());
}

CLayoutRender::~CLayoutRender() = default;

// Measures the glyph outline rather than the layout box, so the result has no padding around it.
// The size is in the path's own units, which match the pixel-sized fonts used for drawing.
TextSize CLayoutRender::MeasureText(const std::wstring& text, const FontFamily& family, float size,
                                 const StringFormat& format) {
  GraphicsPath path;
  path.AddString(text.c_str(), static_cast<INT>(text.size()), &family, FontStyleRegular, size, PointF(0, 0), &format);
  RectF bounds;
  path.GetBounds(&bounds);
  return TextSize{bounds.Width, bounds.Height};
}

std::wstring CLayoutRender::ShortenText(const std::wstring& text, float textWidth, float textHeight, int cellWidth,
                                        int cellHeight) {
  if (text.empty()) return text;
  // Height is tested before width: a cell that is too low gets only the dots, however wide it is.
  if (cellHeight < textHeight) return L"...";
  if (cellWidth >= textWidth) return text;
  // Works with the average character width. A text of 10 characters measuring 100 in a cell 45
  // wide gives 10 per character, so n is 4 and the first four characters are kept.
  const double perChar = textWidth / static_cast<double>(text.size());
  const size_t n = perChar > 0 ? static_cast<size_t>(cellWidth / perChar) : 0;
  return text.substr(0, std::min(n, text.size())) + L"...";
}

// The sizes are ordered from large to small and the first that fits both ways wins. A 60 x 30
// rectangle is too low for 50 and gets 25; the earlier build answers 0 for it.
int CLayoutRender::CheckMarkSize(int width, int height) {
  // The earlier build has the large mark only.
  if (LayoutVariant::kEarlier) return width >= kCheckSizes[0] && height >= kCheckSizes[0] ? kCheckSizes[0] : 0;
  for (int size : kCheckSizes) {
    if (size <= width && size <= height) return size;
  }
  return 0;
}

bool CLayoutRender::Draw(Graphics& g, const CLayoutData& model, int width, int height, const LayoutShowFlags& show) {
  // Kept for the private steps below and replaced on each call, so the model must stay alive while
  // they run.
  m_model = &model;
  g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
  g.SetSmoothingMode(SmoothingModeHighQuality);
  SolidBrush background{Color(kBackground)};
  g.FillRectangle(&background, 0, 0, width, height);
  if (!model.GetWindows().empty()) DrawGrid(g, show);
  // Split cells come after the grid, so they cover the window they divide.
  if (model.IsPreSplit() && !model.GetSplits().empty()) DrawSplits(g, show);
  // The plan view and the selection exclude each other; while the cycle is edited, no selection
  // frame is drawn.
  if (model.IsCycleEditing()) {
    DrawCyclePlan(g);
  } else {
    DrawSelection(g);
  }
  return true;
}

void CLayoutRender::DrawLabels(Graphics& g, const Rect& r, const std::wstring& first, const std::wstring& name,
                               int bindId, int areaId, const LayoutShowFlags& show) {
  SolidBrush text{Color(kText)};
  const RectF box(static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width),
                  static_cast<REAL>(r.Height));
  // A bind id of 0 counts as set, whereas an area id has to be above 0 to be shown.
  if (show.bindIds && bindId >= 0) g.DrawString(Number(bindId).c_str(), -1, &m_font14, box, &m_farFar, &text);
  if (show.texts && !first.empty()) {
    // Family and size given here must match the font used for drawing, 12 with m_font12 and 20
    // with m_font20 below, or the shortening would be worked out for another text size.
    const TextSize size = MeasureText(first, m_family, 12, m_centre);
    const std::wstring shown = ShortenText(first, size.width, size.height, r.Width, r.Height);
    g.DrawString(shown.c_str(), -1, &m_font12, box, &m_centre, &text);
  }
  if (LayoutVariant::kEarlier) return;  // no names and no area IDs there
  if (show.texts && !name.empty()) {
    const TextSize size = MeasureText(name, m_family, 20, m_centre);
    const std::wstring shown = ShortenText(name, size.width, size.height, r.Width, r.Height);
    SolidBrush yellow{Color(kName)};
    // The name is drawn 20 pixels below the top edge of the rectangle.
    const RectF lower(box.X, box.Y + 20, box.Width, box.Height);
    g.DrawString(shown.c_str(), -1, &m_font20, lower, &m_top, &yellow);
  }
  if (show.areaIds && areaId > 0) g.DrawString(Number(areaId).c_str(), -1, &m_font14, box, &m_nearFar, &text);
}

namespace {

// One state icon: a filled tile for the active kind, an outline for the
// passive one.
}  // namespace

// Walks the table in order and places the icons that apply from left to right. For state 0x508
// outside a cruise window, picture 108 lands at X + 2, 103 at X + 30 and 110 at X + 56, because
// the first row has a gap of 4. In a cruise cell each gap is 2, giving X + 2, X + 28 and X + 54.
void CLayoutRender::DrawIcons(Graphics& g, const Rect& r, int state, bool cruise) {
  // One row per icon, in drawing order. An outline bit of 0 means the row has no passive form, and
  // fitTest applies only outside cruise cells.
  struct Kind {
    int filledBit;
    int outlineBit;
    int filledPicture;
    int outlinePicture;
    bool fitTest;
    int dy;
    int cruiseDy;
    int gap;
    bool cruiseOnly;
  };
  static constexpr Kind kKinds[] = {
      {0x100, 0x4, 108, 104, true, 0, 0, 4, false},   {0x200, 0x8, 111, 103, true, 0, 0, 2, false},
      {0x400, 0x10, 110, 106, true, 0, 0, 2, false},  {0x20, 0, 107, 0, true, 2, 2, 2, false},
      {0x4000, 0, 119, 0, false, 2, 2, 2, true},      {0x1000, 0, 118, 0, false, 0, 2, 2, false},
      {0x8000, 0, 124, 0, false, 0, 2, 2, false},     {0x800, 0x40, 109, 105, true, 0, 0, 2, false}};
  int cx = r.X + 2;
  const int cy = r.Y + 2;
  for (const Kind& k : kKinds) {
    if (k.cruiseOnly && !cruise) continue;
    if (LayoutVariant::kEarlier && (k.filledPicture == 119 || k.filledPicture == 124)) continue;  // not its pictures
    const bool filled = (state & k.filledBit) != 0;
    // The filled bit wins when both are set; the outline is looked at only without it.
    if (!filled && (k.outlineBit == 0 || (state & k.outlineBit) == 0)) continue;
    const int y = cy + (cruise ? k.cruiseDy : k.dy);
    const bool fits = cx + kIconSize <= r.X + r.Width && y + kIconSize <= r.Y + r.Height;
    // An icon left out does not advance cx, so it leaves no hole. In a window 50 wide the first
    // icon ends at 26 and is drawn; a second at 30 would end at 54 and is skipped.
    if (!cruise && k.fitTest && !fits) continue;
    DrawPicture(g, filled ? k.filledPicture : k.outlinePicture, cx, y);
    cx += kIconSize + (cruise ? 2 : k.gap);
  }
}

// The mark sits flush with the right edge. CLayoutWnd::OnLButtonUp tests clicks against a 16-pixel
// square in the same corner, so the two have to move together.
void CLayoutRender::DrawCloseMark(Graphics& g, const Rect& r) { DrawPicture(g, 101, r.X + r.Width - kCloseMark, r.Y + 2); }

void CLayoutRender::DrawGrid(Graphics& g, const LayoutShowFlags& show) {
  int w = 0, h = 0;
  m_model->GetSize(w, h);
  Pen frame{Color(kFrame), 1};
  g.DrawRectangle(&frame, 0, 0, w, h);
  SolidBrush fill{Color(kDisabledFill)};
  for (const auto& [id, area] : m_model->GetWindows()) {
    // The model keeps areas in its own units; ToPixels converts them for the current size.
    const LayoutWndInfo px = m_model->ToPixels(area.info);
    const Rect r(px.x, px.y, px.width, px.height);
    g.DrawRectangle(&frame, r.X, r.Y, r.Width - 1, r.Height - 1);
    // Bit 0x80 fills the inside in the disabled colour. This comes before icons and labels, which
    // would otherwise be painted over, and it leaves the frame visible.
    if ((area.info.state & 0x80) != 0) g.FillRectangle(&fill, r.X + 1, r.Y + 1, r.Width - 2, r.Height - 2);
    DrawIcons(g, r, area.info.state);
    DrawLabels(g, r, area.info.firstText, area.info.name, area.info.bindId, area.info.areaId, show);
    if (m_model->IsSpliceWnd(id)) DrawCloseMark(g, r);
  }
}

void CLayoutRender::DrawSplits(Graphics& g, const LayoutShowFlags& show) {
  Pen frame{Color(kFrame), 1};
  for (const auto& [wnd, split] : m_model->GetSplits()) {
    // A split whose window is no longer in the model is skipped.
    if (m_model->FindWnd(wnd) == nullptr) continue;
    for (const LayoutWndInfo& cell : split.cells) {
      RECT cr;
      if (!PaintedCellRect(split, cell, cr)) continue;
      const Rect r = ToRect(cr);
      g.DrawRectangle(&frame, r.X, r.Y, r.Width - 1, r.Height - 1);
      DrawIcons(g, r, cell.state);
      DrawLabels(g, r, cell.firstText, cell.name, cell.bindId, cell.areaId, show);
    }
  }
}

// The earlier build paints the remainder of a split's division into its
// last column and row; hit tests keep the even sub-cells.
bool CLayoutRender::PaintedCellRect(const LayoutSplitData& split, const LayoutWndInfo& cell, RECT& out) const {
  if (!m_model->GetWndRect(cell.id, out)) return false;
  RECT parent;
  // Outside the earlier build, or when the parent has no rectangle, the even sub-cell is used
  // unchanged.
  if (!LayoutVariant::kEarlier || !m_model->GetWndRect(split.wnd, parent)) return true;
  // A cell whose far edge reaches the column count is in the last column. With a parent 100 wide
  // and three columns of 33, that cell ends at 99 and is stretched to 100.
  if (cell.x + cell.width == split.cols) out.right = parent.right;
  if (cell.y + cell.height == split.rows) out.bottom = parent.bottom;
  return true;
}

void CLayoutRender::DrawCheckMark(Graphics& g, const Rect& r) {
  const int size = CheckMarkSize(r.Width, r.Height);
  if (size == 0) return;
  // Each size has its own picture: 50 uses 112, 25 uses 120 and 12 uses 121. It is centred with
  // integer division, so a 25-pixel mark in a 60-wide rectangle starts 17 from the left.
  DrawPicture(g, size == 50 ? 112 : size == 25 ? 120 : 121, r.X + (r.Width - size) / 2, r.Y + (r.Height - size) / 2);
}

void CLayoutRender::DrawSelection(Graphics& g) {
  const std::vector<int>& selection = m_model->GetSelection();
  if (m_model->GetWindows().empty() || selection.empty()) return;
  const bool view = m_model->GetOperMode() == CLayoutData::kViewMode;
  // View mode uses the blue of the cycle plan and adds a check mark; the other modes draw a yellow
  // frame only.
  Pen pen{Color(view ? kPlan : kSelect), 2};
  for (int id : selection) {
    RECT cr;
    // A selected id that has no rectangle in the model is passed over.
    if (!m_model->GetWndRect(id, cr)) continue;
    const Rect r = ToRect(cr);
    g.DrawRectangle(&pen, r.X, r.Y, r.Width - 1, r.Height - 1);
    if (view) DrawCheckMark(g, r);
  }
}

// Numbers are stored from 0 and shown from 1. The ring is drawn first and only where its 40 pixels
// fit both ways; the number itself appears in any case.
void CLayoutRender::DrawNumber(Graphics& g, const Rect& r, int number, bool ring) {
  if (ring && r.Width >= kRingSize && r.Height >= kRingSize)
    DrawPicture(g, 113, r.X + (r.Width - kRingSize) / 2, r.Y + (r.Height - kRingSize) / 2);
  SolidBrush blue{Color(kPlan)};
  const RectF box(static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width),
                  static_cast<REAL>(r.Height));
  g.DrawString(Number(number + 1).c_str(), -1, &m_font14, box, &m_centre, &blue);
}

void CLayoutRender::DrawCyclePlan(Graphics& g) {
  const CLayoutData::PlanList& list = m_model->GetActivePlanList();
  if (m_model->GetWindows().empty() || list.empty()) return;
  Pen pen{Color(kPlan), 2};
  for (const CyclePlanEntry& e : list) {
    RECT cr;
    // Entries with a sub of 0 or more are left out here; only those for a whole window get a frame
    // and number.
    if (e.sub >= 0 || !m_model->GetWndRect(e.window, cr)) continue;
    const Rect r = ToRect(cr);
    g.DrawRectangle(&pen, r.X, r.Y, r.Width, r.Height);
    DrawNumber(g, r, e.number, true);
  }
}

// Static and independent of the model. It expects an ordered rectangle, so the caller sorts the
// corners of a drag first.
void CLayoutRender::DrawBand(Graphics& g, const RECT& r) {
  Pen pen{Color(0xFFFFFFFF), 1};
  pen.SetDashStyle(DashStyleDash);
  g.DrawRectangle(&pen, r.left, r.top, r.right - r.left, r.bottom - r.top);
}
