/*
 * Loads picture files into a process-wide cache and draws one frame of a horizontal strip from
 * them. A draw fetches the picture by path, takes the frame width from the number of states, and
 * copies the frame either whole or in nine pieces. The cache is guarded by a mutex and keeps
 * ownership of the pictures, so callers get plain pointers they must not delete.
 */
#include "SkinImageDraw.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "codepage/codepage.h"
#include "winapi/gdiplus.h"

// A picture file is read again once it changed on disk: programs show
// pictures that other tools edit in place.
Gdiplus::Image* SkinLoadImageFile(const std::string& path) {
  struct Entry {
    std::unique_ptr<Gdiplus::Image> image;
    struct timespec modified {};
    off_t size = -1;
  };
  static std::mutex mutex;
  // Allocated and never freed, so the pictures are not destroyed among the static objects at
  // program exit.
  static auto* cache = new std::map<std::string, Entry>();
  std::lock_guard<std::mutex> lock(mutex);
  struct stat info {};
  const bool exists = stat(path.c_str(), &info) == 0;
  auto it = cache->find(path);
  // A file that has vanished doesn't count as changed, so its last picture stays in use. A file
  // that was missing at first has size -1 stored and is therefore read once it appears.
  const bool changed = it != cache->end() && exists &&
                       (info.st_mtim.tv_sec != it->second.modified.tv_sec ||
                        info.st_mtim.tv_nsec != it->second.modified.tv_nsec || info.st_size != it->second.size);
  if (it == cache->end() || changed) {
    std::wstring wide = codepage::ToWide(path, codepage::CP_UTF8);
    Entry entry;
    entry.image = std::make_unique<Gdiplus::Image>(wide.c_str());
    // A failed read is cached as null, so a broken file isn't decoded again on each paint, only
    // after its time or size changes.
    if (entry.image->GetLastStatus() != Gdiplus::Ok || entry.image->GetWidth() == 0) entry.image.reset();
    if (exists) {
      entry.modified = info.st_mtim;
      entry.size = info.st_size;
    }
    // Replacing an entry frees the picture that earlier calls returned for this path.
    it = cache->insert_or_assign(path, std::move(entry)).first;
  }
  return it->second.image.get();
}

SIZE SkinImageFrameSize(const CSkinImage* image) {
  Gdiplus::Image* file = (image && !image->path.empty()) ? SkinLoadImageFile(image->path) : nullptr;
  if (file == nullptr) return SIZE{0, 0};
  // The division drops a remainder: a strip 100 pixels wide with 3 states has frames of 33, and
  // the last pixel column is never drawn.
  return SIZE{static_cast<LONG>(file->GetWidth()) / std::max(1, image->states), static_cast<LONG>(file->GetHeight())};
}

bool SkinDrawImage(HDC hdc, const CSkinImage* image, int state, const RECT& dest) {
  Gdiplus::Image* file = (image && !image->path.empty()) ? SkinLoadImageFile(image->path) : nullptr;
  if (file == nullptr) return false;
  SIZE frame = SkinImageFrameSize(image);
  // A state beyond the strip shows the last frame and a negative one the first, so a strip with
  // fewer states than the control still draws.
  int sx0 = frame.cx * std::clamp(state, 0, std::max(0, image->states - 1));
  int w = dest.right - dest.left, h = dest.bottom - dest.top;
  // An empty target still counts as drawn, because false would make the caller draw its substitute
  // look.
  if (w <= 0 || h <= 0) return true;
  Gdiplus::Graphics g(hdc);
  const RECT& s = image->slice;
  bool whole = s.left == 0 && s.top == 0 && s.right == 0 && s.bottom == 0;
  // A picture of its own scales smoothly; pieces of a strip must not take
  // in their neighbours' pixels.
  g.SetInterpolationMode(whole && image->states == 1 ? Gdiplus::InterpolationModeBilinear
                                                     : Gdiplus::InterpolationModeNearestNeighbor);
  if (whole) {
    g.DrawImage(file, Gdiplus::Rect(dest.left, dest.top, w, h), sx0, 0, frame.cx, frame.cy, Gdiplus::UnitPixel);
    return true;
  }
  // Nine slices: the margins keep their size (shrunk evenly when the target
  // is smaller than both together), the middles stretch.
  int l = std::min<int>(s.left, w / 2), r = std::min<int>(s.right, w - l);
  // Each first margin gets at most half the target, and the second at most what is left. For a
  // height of 10, margins 8 and 8 become 5 and 5, while 2 and 8 both fit unchanged.
  int t = std::min<int>(s.top, h / 2), b = std::min<int>(s.bottom, h - t);
  // The four cut positions on each axis bound three pieces. Source cuts use the full margins and
  // target cuts the shrunken ones, so a corner is scaled down, not cropped, in a small target.
  int srcX[4] = {0, static_cast<int>(s.left), static_cast<int>(frame.cx - s.right), static_cast<int>(frame.cx)};
  int srcY[4] = {0, static_cast<int>(s.top), static_cast<int>(frame.cy - s.bottom), static_cast<int>(frame.cy)};
  int dstX[4] = {static_cast<int>(dest.left), static_cast<int>(dest.left) + l, static_cast<int>(dest.right) - r,
                 static_cast<int>(dest.right)};
  int dstY[4] = {static_cast<int>(dest.top), static_cast<int>(dest.top) + t, static_cast<int>(dest.bottom) - b,
                 static_cast<int>(dest.bottom)};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      int dw = dstX[col + 1] - dstX[col], dh = dstY[row + 1] - dstY[row];
      int sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
      // Pieces without area are skipped, such as the middle when the two margins fill the target,
      // or an edge whose margin is 0.
      if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) continue;
      g.DrawImage(file, Gdiplus::Rect(dstX[col], dstY[row], dw, dh), sx0 + srcX[col], srcY[row], sw, sh,
                  Gdiplus::UnitPixel);
    }
  }
  return true;
}
