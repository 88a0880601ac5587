// Window surfaces that another process of the user draws into. The owner of
// a window makes, on request, a shared-memory surface of the window's client
// size (a memfd, handed over the window layer's socket); the drawing process
// maps it, draws with the usual GDI calls through GetDC, and ReleaseDC tells
// the owner which part changed. The owner's window thread then copies that
// part onto the window's place in its top-level canvas, below the window's
// own children, the siblings above it and those above each of its parents.
//
// A surface keeps one size for its life: a resized window gets a surface of
// a new generation on the next request, while the drawing process may still
// finish a frame in the old one, which it keeps mapped. A surface is freed
// when its window is destroyed or every process it was handed to has ended.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "winapi/wintypes.h"

namespace winapi {

// The first bytes of every surface; the pixels (32-bit, cairo RGB24) follow
// at kSurfacePixelOffset.
struct SurfaceHeader {
  uint32_t magic;
  uint32_t generation;
  int32_t width;
  int32_t height;
  int32_t stride;  // bytes per row
  uint32_t retired;  // set by the owner once the window is gone or resized
};
constexpr uint32_t kSurfaceMagic = 0x4B535246;  // "KSRF"
constexpr size_t kSurfacePixelOffset = 64;

struct SurfaceGrant {
  bool ok = false;
  uint32_t generation = 0;
  int width = 0;
  int height = 0;
  int fd = -1;  // a duplicate to hand over (the caller closes it); -1 when not needed
};

class CSurfaceShare {
 public:
  static CSurfaceShare& Instance();

  // The current surface of our window `hwnd` for the process behind
  // `holder` (its connection). A surface is made when the window has none or
  // its size changed; its descriptor is handed out unless the asker already
  // maps generation `known`, or only asks for the size.
  SurfaceGrant Grant(HWND hwnd, uint32_t known, bool sizeOnly, const void* holder);
  // The drawing process finished a frame: `area` of generation `generation`.
  void Presented(HWND hwnd, uint32_t generation, const RECT& area);
  // The process behind `holder` is gone: surfaces nobody else holds are freed
  // and their windows repainted by their owner.
  void ReleaseHolder(const void* holder);
  // Our window's client area became width x height: a surface of another
  // size is retired at once, so a drawing process that keeps its mapping
  // while the surface is current learns of it before its next frame.
  void Resized(HWND hwnd, int width, int height);
  // Our window is being destroyed. Hub mutex may be held.
  void Drop(HWND hwnd);
  // Copies what was presented for `hwnd` onto its canvas; window thread,
  // hub mutex not held.
  void Compose(HWND hwnd);
  // Composes the whole last picture again (the window was repainted here);
  // false when no process draws into the window.
  bool Recompose(HWND hwnd);
  // Frames other processes finished drawing into our window `hwnd`.
  uint64_t FramesOf(HWND hwnd);

 private:
  CSurfaceShare() = default;
  struct Surface;
  std::mutex mutex_;
  std::unordered_map<HWND, std::shared_ptr<Surface>> surfaces_;
  std::unordered_map<HWND, uint64_t> frames_;
};

}  // namespace winapi
