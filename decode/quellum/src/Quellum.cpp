// The filter's state is static: four profiles sized for 1920 x 1080 and the
// corrections; a call allocates nothing.
#include <algorithm>
#include <cstdlib>

#include "quellum/quellum.h"

namespace {

// Valid enforces these limits, and the profile arrays in State depend on them: 1080 - 240 gives
// 840 reference rows, 1920 - 320 gives 1600 reference columns.
constexpr int kMaxWidth = 1920;
constexpr int kMaxHeight = 1080;
constexpr int kMarginX = 160;
constexpr int kMarginY = 120;

// Everything that lasts from one picture to the next. The reference profiles cover only the inner
// area, while the current ones cover the whole picture so that a moved window can reach into the
// margins.
struct State {
  int frameCount = 0;
  int motionTotal = 0;
  int shiftX = 0;
  int shiftY = 0;
  int previousShiftX = 0;
  int previousShiftY = 0;
  int maxShiftX = 0;
  int maxShiftY = 0;
  int referenceRows[kMaxHeight - 2 * kMarginY] = {};
  int referenceColumns[kMaxWidth - 2 * kMarginX] = {};
  int currentRows[kMaxHeight] = {};
  int currentColumns[kMaxWidth] = {};
};
State g_state;

// Averages the luma between the side margins. At width 640 that is columns 160 to 479, divided by
// 320; a width of 320 would divide by zero, which is why Valid refuses it.
int RowMean(const DESHAKE_FRAME& f, int row) {
  const uint8_t* p = f.pY + static_cast<long>(row) * f.strideY;
  long sum = 0;
  for (int c = kMarginX; c <= f.width - kMarginX - 1; ++c) sum += p[c];
  return static_cast<int>(sum / (f.width - 2 * kMarginX));
}

int ColumnMean(const DESHAKE_FRAME& f, int column) {
  long sum = 0;
  for (int r = kMarginY; r <= f.height - kMarginY - 1; ++r) sum += f.pY[static_cast<long>(r) * f.strideY + column];
  return static_cast<int>(sum / (f.height - 2 * kMarginY));
}

// Entry k stands for picture row 120 + k or column 160 + k, so a match found at current row 120
// means no vertical movement.
void BuildReference(const DESHAKE_FRAME& f) {
  for (int k = 0; k <= f.height - 2 * kMarginY - 1; ++k) g_state.referenceRows[k] = RowMean(f, kMarginY + k);
  for (int k = 0; k <= f.width - 2 * kMarginX - 1; ++k) g_state.referenceColumns[k] = ColumnMean(f, kMarginX + k);
}

void BuildCurrent(const DESHAKE_FRAME& f) {
  for (int r = 0; r < f.height; ++r) g_state.currentRows[r] = RowMean(f, r);
  for (int c = 0; c < f.width; ++c) g_state.currentColumns[c] = ColumnMean(f, c);
}

// The position s in [from, to) whose profile best matches the reference over
// count entries; the first of equal costs wins. from - margin, or keep when
// nothing is tried.
int Search(const int* reference, const int* current, int from, int to, int count, int margin, int keep) {
  // The start value is above any possible cost, at most 960 entries times 255, so the first
  // position tried is always taken.
  long best = 1000000000;
  int found = keep;
  for (int s = from; s < to; ++s) {
    long cost = 0;
    for (int k = 0; k < count; ++k) cost += std::abs(reference[k] - current[s + k]);
    // Strictly less keeps the earliest of equal costs; a uniform picture therefore gives the most
    // negative shift.
    if (cost < best) {
      best = cost;
      found = s - margin;
    }
  }
  return found;
}

// Needs shifts already clamped to the crop margins: my + shiftY then lies between 0 and 2 * my,
// and the window stays inside the input. The strides in out are neither read nor set.
void CopyWindow(const DESHAKE_FRAME& in, DESHAKE_FRAME& out, int mx, int my) {
  const int outWidth = in.width - 2 * mx;
  const int outHeight = in.height - 2 * my;
  const int chromaStride = in.strideY / 2;
  for (int i = 0; i < outHeight; ++i) {
    const int row = my + g_state.shiftY + i;
    for (int k = 0; k < outWidth; ++k) {
      const int column = mx + g_state.shiftX + k;
      out.pY[i * outWidth + k] = in.pY[static_cast<long>(row) * in.strideY + column];
      // One chroma sample serves a 2 x 2 luma block. With outWidth 620, luma row 2 starts at
      // chroma index 2 * 620 / 4 = 310, the second chroma row.
      if (i % 2 == 0 && k % 2 == 0) {
        const long from = static_cast<long>(row / 2) * chromaStride + column / 2;
        const long to = (static_cast<long>(i) * outWidth) / 4 + k / 2;
        out.pU[to] = in.pU[from];
        out.pV[to] = in.pV[from];
      }
    }
  }
}

bool Valid(const DESHAKE_FRAME* in, const DESHAKE_FRAME* out, const DESHAKE_PARAM* param) {
  if (in == nullptr || out == nullptr || param == nullptr) return false;
  if (in->pY == nullptr || in->pU == nullptr || in->pV == nullptr) return false;
  if (out->pY == nullptr || out->pU == nullptr || out->pV == nullptr) return false;
  // As unsigned, a negative size such as -5 becomes a huge number and fails the upper limit.
  const auto width = static_cast<uint32_t>(in->width);
  const auto height = static_cast<uint32_t>(in->height);
  // The profiles leave out 160 columns and 120 rows on every side.
  if (width <= 2 * kMarginX || height <= 2 * kMarginY || width > kMaxWidth || height > kMaxHeight) return false;
  if (in->strideY < in->width) return false;
  // A shift above the margin would make the start of the search, kMarginX - mx, negative.
  return param->maxShiftX > 0 && param->maxShiftY > 0 && param->refreshPeriod > 0 && param->maxShiftX <= kMarginX &&
         param->maxShiftY <= kMarginY;
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

// A frame count of 0 sends the next picture through the first-picture branch, which rebuilds the
// reference, so the profiles are not cleared here.
int32_t QUELLUM_INIT(void) {
  g_state.frameCount = 0;
  g_state.shiftX = g_state.shiftY = 0;
  g_state.previousShiftX = g_state.previousShiftY = 0;
  g_state.motionTotal = 0;
  return 0;
}

int32_t QUELLUM_WORK(const DESHAKE_FRAME* in, DESHAKE_FRAME* out, const DESHAKE_PARAM* param) {
  if (!Valid(in, out, param)) return -1;
  const int mx = param->maxShiftX;
  const int my = param->maxShiftY;
  const int width = in->width;
  const int height = in->height;
  g_state.maxShiftX = mx;
  g_state.maxShiftY = my;
  ++g_state.frameCount;
  // With nothing to compare against yet, the first picture gets a centred crop and becomes the
  // reference.
  if (g_state.frameCount == 1) {
    g_state.shiftX = g_state.shiftY = 0;
    CopyWindow(*in, *out, mx, my);
    BuildReference(*in);
    return 0;
  }
  // The reference is renewed only after a calm period, with summed shift changes below 10. With
  // period 25 this is decided at pictures 25, 50 and so on, before the picture is searched.
  if (g_state.frameCount % param->refreshPeriod == 0) {
    if (g_state.motionTotal < 10) BuildReference(*in);
    g_state.motionTotal = 0;
  }
  BuildCurrent(*in);
  // At height 480 with my 10 this tries positions 110 to 129, that is shifts -10 to 9, over 120
  // rows. If the range is empty the previous shift is kept.
  g_state.shiftY = Search(g_state.referenceRows, g_state.currentRows, kMarginY - my, height / 2 - (kMarginY - my),
                          height >> 2, kMarginY, g_state.shiftY);
  g_state.shiftX = Search(g_state.referenceColumns, g_state.currentColumns, kMarginX - mx, width / 2 - (kMarginX - mx),
                          width / 2, kMarginX, g_state.shiftX);
  g_state.motionTotal +=
      std::abs(g_state.previousShiftX - g_state.shiftX) + std::abs(g_state.previousShiftY - g_state.shiftY);
  // On large pictures the search goes past the crop margin: width 1920 with mx 10 tries shifts up
  // to 649.
  g_state.shiftX = std::clamp(g_state.shiftX, -mx, mx);
  g_state.shiftY = std::clamp(g_state.shiftY, -my, my);
  CopyWindow(*in, *out, mx, my);
  g_state.previousShiftX = g_state.shiftX;
  g_state.previousShiftY = g_state.shiftY;
  return 0;
}

int32_t QUELLUM_DESTROY(void) { return 0; }

}  // extern "C"
#pragma GCC visibility pop
