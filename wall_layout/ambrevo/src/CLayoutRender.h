// Draws one layout model: background, grid windows with frames, fills,
// texts and ids, the cells of split windows, and the selection or the
// cycle-plan view. Also the overlays the layout window adds (rubber band,
// the frame of a cruise window being dragged) and the text measurement the
// cruise windows share.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "wall_layout/CLayoutData.h"
#include "winapi/gdiplus.h"

struct TextSize {
  float width = 0;
  float height = 0;
};

struct LayoutShowFlags {
  bool texts = false;
  bool bindIds = false;
  bool areaIds = false;
};

class CLayoutRender {
 public:
  static constexpr uint32_t kBackground = 0xFF262626;
  static constexpr uint32_t kDisabledFill = 0xFFB2B2B2;
  static constexpr uint32_t kFrame = 0xFF474747;
  static constexpr uint32_t kSelect = 0xFFFED638;
  static constexpr uint32_t kText = 0xFF7B7F82;
  static constexpr uint32_t kPlan = 0xFF3983F3;
  static constexpr uint32_t kName = 0xFFFFFF00;
  static constexpr int kCheckSizes[3] = {50, 25, 12};
  static constexpr int kRingSize = 40;

  CLayoutRender();
  virtual ~CLayoutRender();

  bool Draw(Gdiplus::Graphics& g, const CLayoutData& model, int width, int height, const LayoutShowFlags& show);
  static void DrawBand(Gdiplus::Graphics& g, const RECT& r);

  // The bounding box of a text's outline at origin (0, 0).
  static TextSize MeasureText(const std::wstring& text, const Gdiplus::FontFamily& family, float size,
                                    const Gdiplus::StringFormat& format);
  // The text as drawn into a cell: "..." when the cell is lower than the
  // text, the leading characters that fit and "..." when it is narrower.
  static std::wstring ShortenText(const std::wstring& text, float textWidth, float textHeight, int cellWidth,
                                  int cellHeight);
  // The side of the check mark drawn into a selected rectangle, 0 for none.
  static int CheckMarkSize(int width, int height);

  // The state icons of one window or cell, left to right from its top-left
  // corner; an icon that does not fit is left out (sound and plan playback
  // are drawn without that test). Cruise cells draw every icon they have,
  // the lamp among them, with the lower row of desktop to plan playback.
  static constexpr int kIconSize = 24;
  void DrawIcons(Gdiplus::Graphics& g, const Gdiplus::Rect& r, int state, bool cruise = false);

  // Texts, name and ids of one window or cell rectangle.
  void DrawLabels(Gdiplus::Graphics& g, const Gdiplus::Rect& r, const std::wstring& first, const std::wstring& name,
                  int bindId, int areaId, const LayoutShowFlags& show);
  void DrawCheckMark(Gdiplus::Graphics& g, const Gdiplus::Rect& r);
  // A cached picture at its own size; a missing one draws nothing.
  void DrawPicture(Gdiplus::Graphics& g, int id, int x, int y) const;
  // The width of a cached picture, 0 when it is missing.
  int PictureWidth(int id) const;
  void DrawNumber(Gdiplus::Graphics& g, const Gdiplus::Rect& r, int number, bool ring);

 private:
  void DrawGrid(Gdiplus::Graphics& g, const LayoutShowFlags& show);
  void DrawSplits(Gdiplus::Graphics& g, const LayoutShowFlags& show);
  bool PaintedCellRect(const LayoutSplitData& split, const LayoutWndInfo& cell, RECT& out) const;
  void DrawSelection(Gdiplus::Graphics& g);
  void DrawCyclePlan(Gdiplus::Graphics& g);
  void DrawCloseMark(Gdiplus::Graphics& g, const Gdiplus::Rect& r);

  // The cache's pictures, taken at construction (none where one is missing).
  std::map<int, Gdiplus::Image*> m_images;

  const CLayoutData* m_model = nullptr;
  Gdiplus::FontFamily m_family;
  Gdiplus::Font m_font12;
  Gdiplus::Font m_font14;
  Gdiplus::Font m_font20;
  Gdiplus::StringFormat m_centre;
  Gdiplus::StringFormat m_farFar;
  Gdiplus::StringFormat m_nearFar;
  Gdiplus::StringFormat m_top;
};
