// Painting of a cruise window: caption band, cells with their frames,
// texts, ids and cycle numbers, the selected cell and the close box.
#include "CCruiseWnd.h"
#include "CLayoutWnd.h"
#include "LayoutVariant.h"
#include "winapi/gdi.h"

using namespace Gdiplus;

namespace {

constexpr uint32_t kCellBackground = 0xFF262626;
constexpr uint32_t kCaption = 0xFF515459;
constexpr uint32_t kCellFrame = 0xFF515459;
constexpr uint32_t kSelectedSwap = 0xFFFFFF00;
constexpr uint32_t kSelectedView = 0xFF3983F3;

}  // namespace

void CCruiseWnd::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  // LayoutCells runs before either painter, because both read their data from m_cells and
  // PaintCells also needs each cell's rectangle.
  LayoutCells();
  RECT client;
  GetClientRect(client);
  {
    // The inner braces end the Graphics object before EndPaint gives the device context back; a
    // Graphics must not outlive its HDC.
    Graphics g(dc);
    if (LayoutVariant::kEarlier) {
      PaintWhole(g, client);
    } else {
      PaintCells(g, client);
    }
  }
  EndPaint(m_hWnd, &ps);
}

// The earlier build's floating window is one window with one index: its
// frame tells the cycle number and the selection, its caption band always
// shows.
void CCruiseWnd::PaintWhole(Graphics& g, const RECT& client) {
  CLayoutRender& render = m_layout->GetRender();
  const CLayoutData& model = m_layout->GetModel();
  const int mode = model.GetOperMode();
  const bool cycle = model.GetCycleDisplay() != 0;
  const CruiseCell& c = m_cells[0];
  const Rect r(0, 0, client.right, client.bottom);
  // The frame colour is settled by overwriting, so the last matching line wins. A window with
  // cycle number 2 starts blue; if it is also selected outside view mode it ends yellow.
  uint32_t colour = c.cycleNumber >= 0 ? kSelectedView : kCellFrame;
  if (m_selected && mode != CLayoutData::kViewMode) colour = kSelectedSwap;
  if (m_selected && mode == CLayoutData::kViewMode && !cycle) colour = kSelectedView;
  SolidBrush background{Color(kCellBackground)};
  g.FillRectangle(&background, 1, 1, r.Width - 2, r.Height - 2);
  Pen pen{Color(colour), 1};
  g.DrawRectangle(&pen, 0, 0, r.Width - 1, r.Height - 1);
  SolidBrush caption{Color(kCaption)};
  g.FillRectangle(&caption, 1, 1, r.Width - 2, 24);
  // Picture 101 is right-aligned with 4 pixels to spare. PictureWidth gives 0 for a missing
  // picture, and DrawPicture then draws nothing.
  render.DrawPicture(g, 101, r.Width - render.PictureWidth(101) - 4, 4);
  render.DrawIcons(g, r, c.state, true);
  if (m_selected && mode == CLayoutData::kViewMode && !cycle) render.DrawCheckMark(g, r);
  render.DrawLabels(g, r, c.firstText, c.name, c.bindId, c.areaId, m_layout->ShowFlags());
  if (c.cycleNumber >= 0) render.DrawNumber(g, r, c.cycleNumber, true);
}

void CCruiseWnd::PaintCells(Graphics& g, const RECT& client) {
  {
    CLayoutRender& render = m_layout->GetRender();
    const CLayoutData& model = m_layout->GetModel();
    const int mode = model.GetOperMode();
    const bool cycle = model.GetCycleDisplay() != 0;
    SolidBrush background{Color(kCellBackground)};
    // The first of two passes lays down frames and backgrounds only, so that the caption band and
    // the close cross can go over them and the icons and texts over everything.
    for (int pos = 0; pos < m_cellCount; ++pos) {
      const CruiseCell& c = m_cells[pos];
      const Rect r(c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
      uint32_t colour = kCellFrame;
      // m_selectedCell counts from 1 while pos counts from 0, so a value of 0 matches no cell.
      if (m_selected && pos + 1 == m_selectedCell) {
        if (mode != CLayoutData::kViewMode) colour = kSelectedSwap;
        if (mode == CLayoutData::kViewMode && !cycle) colour = kSelectedView;
      }
      Pen pen{Color(colour), 1};
      // DrawRectangle includes its right and bottom edge, hence the - 1. A cell 100 wide at X = 0
      // has its frame on columns 0 and 99, and the fill covers 1 to 98 without touching it.
      g.DrawRectangle(&pen, r.X, r.Y, r.Width - 1, r.Height - 1);
      g.FillRectangle(&background, r.X + 1, r.Y + 1, r.Width - 2, r.Height - 2);
    }
    SolidBrush caption{Color(kCaption)};
    // Here the caption band shows only while m_moving is set, unlike in PaintWhole, where it is
    // always drawn.
    if (m_moving) g.FillRectangle(&caption, 1, 1, client.right - 2, 24);
    // The close box: a white cross at the top right.
    Pen white{Color(0xFFFFFFFF), 2};
    // The box is 16 pixels wide and sits 4 from the right and top edges. In a client area 200
    // wide, x is 180 and the cross runs from 184 to 192.
    const int x = client.right - 16 - 4, y = client.top + 4;
    g.DrawLine(&white, x + 4, y + 4, x + 12, y + 12);
    g.DrawLine(&white, x + 12, y + 4, x + 4, y + 12);
    for (int pos = 0; pos < m_cellCount; ++pos) {
      const CruiseCell& c = m_cells[pos];
      const Rect r(c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
      render.DrawIcons(g, r, c.state, true);
      render.DrawLabels(g, r, c.firstText, c.name, c.bindId, c.areaId, m_layout->ShowFlags());
      // A negative cycle number means the cell has none; 0 is valid and DrawNumber shows it as 1.
      if (c.cycleNumber >= 0) render.DrawNumber(g, r, c.cycleNumber, true);
      // The check mark appears under the same condition that gives the frame kSelectedView above;
      // the two tests must be kept in step.
      if (m_selected && pos + 1 == m_selectedCell && mode == CLayoutData::kViewMode && !cycle) {
        render.DrawCheckMark(g, r);
      }
    }
  }
}
