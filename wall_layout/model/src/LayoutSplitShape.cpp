#include "wall_layout/LayoutSplitShape.h"

namespace {

bool IsRegular(int rows) { return (rows >= 1 && rows <= 5) || rows == 11; }

// Side of the big corner cell of patterns 8, 9 and 10.
int BigCellSide(int rows) { return rows == 9 ? 3 : 2; }

LayoutWndInfo MakeCell(int id, int x, int y, int w, int h) {
  LayoutWndInfo cell;
  cell.id = id;
  cell.x = x;
  cell.y = y;
  cell.width = w;
  cell.height = h;
  return cell;
}

// Patterns 6 and 7: `top` cells 2 wide and 4 high, then cols cells of the
// bottom band, each gridW / cols wide and 2 high.
void BuildBands(int firstId, int top, int gridW, int cols, std::vector<LayoutWndInfo>& out) {
  int id = firstId;
  for (int j = 0; j < top; ++j) out.push_back(MakeCell(id++, 2 * j, 0, 2, 4));
  const int band = gridW / cols;
  for (int k = 0; k < cols; ++k) out.push_back(MakeCell(id++, k * band, 4, band, 2));
}

// Patterns 8, 9 and 10: the big cell first, then every unit outside it,
// row by row.
void BuildCorner(int firstId, int side, int gridW, int gridH, std::vector<LayoutWndInfo>& out) {
  int id = firstId;
  out.push_back(MakeCell(id++, 0, 0, side, side));
  for (int i = 0; i < gridH; ++i) {
    for (int j = 0; j < gridW; ++j) {
      if (i < side && j < side) continue;
      out.push_back(MakeCell(id++, j, i, 1, 1));
    }
  }
}

}  // namespace

bool LayoutSplitShape::IsValid(int rows, int cols) {
  if (rows <= 0 || rows >= 12 || cols <= 0 || cols >= 6) return false;
  // A big corner cell wider than the sub-grid would reach into the
  // neighbouring windows.
  if (rows >= 8 && rows <= 10) return cols >= BigCellSide(rows);
  return true;
}

int LayoutSplitShape::GridWidth(int rows, int cols) {
  if (rows == 6) return 6;
  if (rows == 7) return 8;
  return cols;
}

int LayoutSplitShape::GridHeight(int rows) {
  if (rows == 6 || rows == 7) return 6;
  if (rows == 8) return 3;
  if (rows == 9 || rows == 10) return 4;
  return rows;
}

std::vector<LayoutWndInfo> LayoutSplitShape::BuildCells(int wnd, int rows, int cols) {
  std::vector<LayoutWndInfo> cells;
  if (!IsValid(rows, cols)) return cells;
  const int first = FirstSubId(wnd);
  const int gridW = GridWidth(rows, cols);
  const int gridH = GridHeight(rows);
  if (IsRegular(rows)) {
    int id = first;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) cells.push_back(MakeCell(id++, j, i, 1, 1));
  } else if (rows == 6 || rows == 7) {
    BuildBands(first, rows == 6 ? 3 : 4, gridW, cols, cells);
  } else {
    BuildCorner(first, BigCellSide(rows), gridW, gridH, cells);
  }
  return cells;
}

LayoutRect LayoutSplitShape::CellPixels(int rows, int cols, const LayoutWndInfo& cell,
                                        const LayoutRect& window) {
  const int w = window.width;
  const int h = window.height;
  if (rows == 6 || rows == 7) {
    // Half units of a third (or quarter) of the window, multiplied before
    // halving so that odd unit positions land on the half pixel below.
    const int colUnit = w / (rows == 6 ? 3 : 4);
    const int rowUnit = h / 3;
    return {window.x + (cell.x * colUnit) / 2, window.y + (cell.y * rowUnit) / 2,
            (cell.width * colUnit) / 2, (cell.height * rowUnit) / 2};
  }
  const int unitW = w / GridWidth(rows, cols);
  const int unitH = h / GridHeight(rows);
  return {window.x + cell.x * unitW, window.y + cell.y * unitH, cell.width * unitW, cell.height * unitH};
}
