// The wall layout model: a 4 x 4 wall (200-pixel cells on 800 x 800), one
// window split into four, a rubber-band merge, a second merge taken back
// with undo. Each state is drawn as a text grid.
#include <string>
#include <vector>

#include "DemoRunner.h"
#include "DemoSections.h"
#include "wall_layout/CLayoutData.h"

namespace {

constexpr int kCellChars = 12;  // columns of text per wall cell, border included
constexpr int kCellLines = 3;   // lines of text per wall cell, border included

// Text that runs past the right edge is cut off. The row is not checked, so y must be a line of
// the canvas.
void Put(std::vector<std::string>& canvas, int y, int x, const std::string& text) {
  for (size_t i = 0; i < text.size() && x + i < canvas[y].size(); ++i) canvas[y][x + i] = text[i];
}

// The wall as boxes: a border runs only between cells of different windows.
std::string GridText(const CLayoutData& model) {
  int rows = 0, cols = 0;
  model.GetGrid(rows, cols);
  std::vector<std::vector<int>> owner(rows, std::vector<int>(cols, -1));
  for (const auto& [id, area] : model.GetWindows()) {
    const LayoutWndInfo& w = area.info;
    for (int r = w.y; r < w.y + w.height && r < rows; ++r)
      for (int c = w.x; c < w.x + w.width && c < cols; ++c) owner[r][c] = id;
  }
  // Cells outside the wall answer -2, which differs from every window and from the -1 of a cell
  // without one, so the wall's outer edge gets a border without a special case.
  auto at = [&](int r, int c) { return (r < 0 || c < 0 || r >= rows || c >= cols) ? -2 : owner[r][c]; };
  // Neighbouring cells share a border, and the extra one closes the last row and column: a 4 x 4
  // wall takes 13 lines of 49 characters.
  std::vector<std::string> canvas(rows * kCellLines + 1, std::string(cols * kCellChars + 1, ' '));
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      // The loops visit grid corners, not cells, hence the inclusive bounds. Each flag tells
      // whether a border leaves the corner in that direction, which is so when the cells on its
      // two sides have different owners. With cells 0, 1, 4 and 5 merged, corner (1,1) has one
      // owner all round and stays blank, (0,1) has borders left and right and gets '-', and (2,2)
      // gets '+'.
      const bool right = c < cols && at(r - 1, c) != at(r, c);
      const bool down = r < rows && at(r, c - 1) != at(r, c);
      const bool left = c > 0 && at(r - 1, c - 1) != at(r, c - 1);
      const bool up = r > 0 && at(r - 1, c - 1) != at(r - 1, c);
      if (right) Put(canvas, r * kCellLines, c * kCellChars + 1, std::string(kCellChars - 1, '-'));
      if (down)
        for (int k = 1; k < kCellLines; ++k) canvas[r * kCellLines + k][c * kCellChars] = '|';
      const bool across = left || right, along = up || down;
      if (across || along) canvas[r * kCellLines][c * kCellChars] = across && along ? '+' : across ? '-' : '|';
    }
  for (const auto& [id, area] : model.GetWindows()) {
    const LayoutWndInfo& w = area.info;
    Put(canvas, w.y * kCellLines + 1, w.x * kCellChars + 2, "#" + std::to_string(id));
    std::string note;
    if (model.IsSpliceWnd(id)) {
      note = "joint";
    } else if (area.members.size() > 1) {
      note = "merged";
    }
    const auto s = model.GetSplits().find(id);
    // A split is looked up last and replaces a "joint" or "merged" note, as there is one line for
    // the note.
    if (s != model.GetSplits().end())
      note = "split " + std::to_string(s->second.rows) + "x" + std::to_string(s->second.cols);
    if (!note.empty()) Put(canvas, w.y * kCellLines + 2, w.x * kCellChars + 2, note);
  }
  std::string text;
  for (const std::string& line : canvas) text += "   " + line + "\n";
  // The drawing shows a split window as one box, so the ids of its sub-cells are listed below it.
  for (const auto& [id, split] : model.GetSplits()) {
    text += "   window " + std::to_string(id) + " sub-cells:";
    for (const LayoutWndInfo& cell : split.cells) text += " " + std::to_string(cell.id);
    text += "\n";
  }
  return text;
}

// Sends one state to two places: line by line to the transcript, and appended to the text that
// ends up in wall_layout.txt. The grid ends with a newline, so the loop leaves no unprinted rest.
void Show(DemoOutput& out, std::string& file, const std::string& title, const CLayoutData& model) {
  const std::string grid = GridText(model);
  out.Line("   %s (%zu windows, %zu undo steps):", title.c_str(), model.GetWindows().size(), model.GetUndoCount());
  std::string line;
  for (char ch : grid) {
    if (ch != '\n') {
      line += ch;
      continue;
    }
    out.Line("%s", line.c_str());
    line.clear();
  }
  file += title + "\n" + grid + "\n";
}

}  // namespace

void ShowWallLayout(DemoOutput& out) {
  CLayoutData model;
  std::string file;
  DemoExpect(model.PreSplit(), "the pre-split mode was refused");
  LayoutInfo info;
  info.rows = 4;
  info.cols = 4;
  DemoExpect(model.SetLayout(info), "the 4 x 4 layout was refused");
  Show(out, file, "4 x 4 wall", model);

  // Ids count row by row from 0, so 15 is the bottom right cell, which neither of the bands below
  // touches.
  DemoExpect(model.SplitWnd(15, 2, 2), "window 15 could not be split");
  model.SetOperMode(CLayoutData::kEditMode);
  model.OnDrag({10, 10, 390, 390});  // a rubber band over cells 0, 1, 4 and 5
  DemoExpect(model.IsMergeble(), "the band over cells 0, 1, 4, 5 is not mergeable");
  DemoExpect(model.MergeArea(), "the merge failed");
  Show(out, file, "window 15 split 2 x 2, cells 0 1 4 5 merged", model);

  // With 200-pixel cells, x 410 to 790 covers columns 2 and 3 and y 410 to 590 stays in row 2,
  // which gives 2 * 4 + 2 = 10 and 11.
  model.OnDrag({410, 410, 790, 590});  // cells 10 and 11
  DemoExpect(model.MergeArea(), "the second merge failed");
  Show(out, file, "cells 10 11 merged", model);

  model.Undo();
  Show(out, file, "after undo", model);
  // Both ids have to be there again as windows of their own; finding just one would also fit the
  // merged state. The drawing comes first, so a failure can be seen in the transcript.
  DemoExpect(model.GetWindows().count(11) == 1 && model.GetWindows().count(10) == 1, "undo did not bring back 10, 11");
  out.WriteFile("wall_layout.txt", file);
}
