/*
 * Lends windows of this process to other processes as shared-memory pictures and paints the
 * results onto the windows' canvases. Grant makes or reuses a surface and duplicates its
 * descriptor, Presented gathers the changed area and queues the window for its thread, and Compose
 * copies that area to the canvas. Resizing, destroying the window or losing the last holder
 * retires a surface through a flag in the shared header. The surface map and frame counts are
 * guarded by mutex_, which is released before the hub mutex is taken, because Drop may run with
 * the hub mutex already held.
 */
#include "SurfaceShare.h"

#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "CanvasStore.h"
#include "MessageHub.h"
#include "ThreadQueue.h"
#include "winapi/Canvas.h"

namespace winapi {

// Held by shared pointer, so Compose can go on reading the pixels after another thread has removed
// the surface from the map.
struct CSurfaceShare::Surface {
  // Both tests let a half-built surface be destroyed when memfd_create, ftruncate or mmap fails in
  // Grant.
  ~Surface() {
    if (base != MAP_FAILED) munmap(base, size);
    if (fd >= 0) close(fd);
  }
  int fd = -1;
  void* base = MAP_FAILED;
  size_t size = 0;
  SurfaceHeader* header = nullptr;
  // What the header was made with: the header lies in memory the drawing
  // process writes, so sizes and generation are read from here.
  SurfaceHeader own{};
  std::set<const void*> holders;
  RECT dirty{};  // presented since the last composition

  uint8_t* pixels() const { return static_cast<uint8_t*>(base) + kSurfacePixelOffset; }
  // The flag is read by another process through its own mapping, hence the atomic store. It is
  // never cleared: a window that needs a picture again gets a new surface.
  void Retire() { __atomic_store_n(&header->retired, 1u, __ATOMIC_RELEASE); }
  bool Retired() const { return __atomic_load_n(&header->retired, __ATOMIC_ACQUIRE) != 0; }
};

namespace {

// An empty first rectangle is skipped, or the initial zero area would drag each union to the
// corner: {0,0,0,0} with {10,10,20,20} must give {10,10,20,20}, not {0,0,20,20}.
RECT Union(const RECT& a, const RECT& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Rectangles that do not meet give an inverted result, which Empty recognises: {0,0,10,10} and
// {20,0,30,10} give {20,0,10,10}, with right below left.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A window's rectangle in the coordinates of its top-level canvas.
RECT OnCanvas(HWND hwnd, POINT rootOrigin) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  OffsetRect(&r, -rootOrigin.x, -rootOrigin.y);
  return r;
}

// The part of `area` that the window's own children, the siblings above it
// and the siblings above each of its parents (a pop-up child of the page
// over the grid of cells) leave to the foreign picture.
cairo_region_t* PictureRegion(HWND hwnd, HWND root, const RECT& area) {
  POINT rootOrigin{0, 0};
  ClientToScreen(root, &rootOrigin);
  cairo_rectangle_int_t whole{area.left, area.top, area.right - area.left, area.bottom - area.top};
  cairo_region_t* region = cairo_region_create_rectangle(&whole);
  auto cut = [&](HWND other) {
    if (!IsWindowVisible(other)) return;
    RECT r = OnCanvas(other, rootOrigin);
    cairo_rectangle_int_t c{r.left, r.top, r.right - r.left, r.bottom - r.top};
    cairo_region_subtract_rectangle(region, &c);
  };
  for (HWND c = GetWindow(hwnd, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) cut(c);
  // The climb stops at the root, so other top-level windows are not cut out. The caller must
  // destroy the returned region.
  for (HWND w = hwnd; w != 0 && w != root; w = GetAncestor(w, GA_PARENT)) {
    for (HWND s = GetWindow(w, GW_HWNDPREV); s != 0; s = GetWindow(s, GW_HWNDPREV)) cut(s);
  }
  return region;
}

}  // namespace

CSurfaceShare& CSurfaceShare::Instance() {
  static auto* share = new CSurfaceShare;
  return *share;
}

SurfaceGrant CSurfaceShare::Grant(HWND hwnd, uint32_t known, bool sizeOnly, const void* holder) {
  // Shared by all windows, so a surface made after a resize gets a new number. The first one is 1,
  // and 0 stays the value of a grant without a surface.
  static std::atomic<uint32_t> nextGeneration{0};
  SurfaceGrant grant;
  RECT client{};
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr || w->destroying) return grant;
    client = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  }
  grant.ok = true;
  grant.width = std::max<LONG>(client.right, 0);
  grant.height = std::max<LONG>(client.bottom, 0);
  // A window without area still gets ok with its size, but no surface, since an empty one could
  // not be drawn into.
  if (sizeOnly || grant.width == 0 || grant.height == 0) return grant;
  std::lock_guard<std::mutex> lock(mutex_);
  auto& slot = surfaces_[hwnd];
  auto surface = slot;
  // A retired surface is replaced even when its size matches: a window resized away and back has
  // already told its drawing process to let go.
  if (!surface || surface->Retired() || surface->own.width != grant.width ||
      surface->own.height != grant.height) {
    if (surface) surface->Retire();
    auto fresh = std::make_shared<Surface>();
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, grant.width);
    // A 100 by 50 window has rows of 400 bytes, so the surface takes 64 + 400 * 50 = 20064 bytes.
    fresh->size = kSurfacePixelOffset + size_t(stride) * size_t(grant.height);
    fresh->fd = memfd_create("kavrel-surface", MFD_CLOEXEC);
    if (fresh->fd < 0 || ftruncate(fresh->fd, static_cast<off_t>(fresh->size)) != 0) {
      // Removes the slot, which may be empty or hold the surface just retired, so a later request
      // starts afresh.
      surfaces_.erase(hwnd);
      return SurfaceGrant{};
    }
    fresh->base = mmap(nullptr, fresh->size, PROT_READ | PROT_WRITE, MAP_SHARED, fresh->fd, 0);
    if (fresh->base == MAP_FAILED) {
      surfaces_.erase(hwnd);
      return SurfaceGrant{};
    }
    fresh->header = static_cast<SurfaceHeader*>(fresh->base);
    fresh->own = SurfaceHeader{kSurfaceMagic, ++nextGeneration, grant.width, grant.height, stride, 0};
    *fresh->header = fresh->own;
    // The old holders move along, so ReleaseHolder still finds the surface for a process that has
    // not asked again since the resize.
    if (surface) fresh->holders = surface->holders;
    slot = fresh;
    surface = fresh;
  }
  surface->holders.insert(holder);
  grant.generation = surface->own.generation;
  // The duplicate is the caller's to close while the surface keeps its own. An asker that already
  // maps this generation gets -1.
  if (known != grant.generation) grant.fd = dup(surface->fd);
  return grant;
}

void CSurfaceShare::Presented(HWND hwnd, uint32_t generation, const RECT& area) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = surfaces_.find(hwnd);
    if (it == surfaces_.end()) return;
    auto surface = it->second;
    // A frame drawn into a surface the window has outgrown is not shown.
    if (surface->own.generation != generation) return;
    RECT bounds{0, 0, surface->own.width, surface->own.height};
    // Clipped to the surface, so an area reported beyond its edges cannot widen what is composed.
    surface->dirty = Union(surface->dirty, Intersect(area, bounds));
    ++frames_[hwnd];
  }
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr || !w->queue) return;
  auto& pending = w->queue->presented;
  // A window is listed once. Frames that arrive before its thread wakes are merged in the dirty
  // area and need one Compose.
  if (std::find(pending.begin(), pending.end(), hwnd) == pending.end()) pending.push_back(hwnd);
  w->queue->cv.notify_all();
}

void CSurfaceShare::ReleaseHolder(const void* holder) {
  // Collected under the lock and invalidated after it, so mutex_ is not held across calls into the
  // window layer.
  std::vector<HWND> freed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = surfaces_.begin(); it != surfaces_.end();) {
      auto surface = it->second;
      if (surface->holders.erase(holder) != 0 && surface->holders.empty()) {
        surface->Retire();
        freed.push_back(it->first);
        it = surfaces_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The picture of a drawing process that ended gives way to the owner's.
  for (HWND hwnd : freed) InvalidateRect(hwnd, nullptr, TRUE);
}

void CSurfaceShare::Resized(HWND hwnd, int width, int height) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = surfaces_.find(hwnd);
  if (it == surfaces_.end()) return;
  const SurfaceHeader& h = it->second->own;
  // The retired surface stays in the map, so Compose can show it stretched until Grant puts a new
  // one in its place.
  if (h.width != width || h.height != height) it->second->Retire();
}

void CSurfaceShare::Drop(HWND hwnd) {
  // Declared before the lock, so it is destroyed after it: if this is the last reference,
  // unmapping and closing happen outside the mutex.
  std::shared_ptr<Surface> gone;
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.erase(hwnd);
  auto it = surfaces_.find(hwnd);
  if (it == surfaces_.end()) return;
  it->second->Retire();
  gone = std::move(it->second);
  surfaces_.erase(it);
}

uint64_t CSurfaceShare::FramesOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = frames_.find(hwnd);
  return it == frames_.end() ? 0 : it->second;
}

bool CSurfaceShare::Recompose(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = surfaces_.find(hwnd);
    if (it == surfaces_.end()) return false;
    // The whole window: a picture of another size is stretched over it.
    it->second->dirty = Union(RECT{0, 0, it->second->own.width, it->second->own.height}, client);
  }
  Compose(hwnd);
  return true;
}

void CSurfaceShare::Compose(HWND hwnd) {
  std::shared_ptr<Surface> surface;
  RECT dirty{};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = surfaces_.find(hwnd);
    if (it == surfaces_.end()) return;
    surface = it->second;
    dirty = surface->dirty;
    // Taken and cleared in one lock hold, so a frame presented during the copy starts a new area
    // and is not lost.
    surface->dirty = RECT{};
  }
  HWND root = 0;
  POINT origin{};
  RECT visible{};
  if (Empty(dirty) || !IsWindowVisible(hwnd) || !PlaceOnCanvas(hwnd, root, origin, visible)) return;
  // From window to canvas coordinates: with the origin at (30,40), {0,0,10,10} becomes
  // {30,40,40,50}.
  OffsetRect(&dirty, origin.x, origin.y);
  RECT area = Intersect(dirty, visible);
  if (Empty(area)) return;
  cairo_surface_t* canvas = AcquireCanvas(root);
  if (canvas == nullptr) return;
  const SurfaceHeader& h = surface->own;
  // Cairo borrows these pixels without copying them, so the local shared pointer must outlive the
  // picture.
  cairo_surface_t* picture =
      cairo_image_surface_create_for_data(surface->pixels(), CAIRO_FORMAT_RGB24, h.width, h.height, h.stride);
  // A window resized since the picture was drawn shows it stretched to its
  // size until the drawing process draws at the new one.
  RECT client{};
  GetClientRect(hwnd, &client);
  const bool stretched = client.right > 0 && client.bottom > 0 && (client.right != h.width || client.bottom != h.height);
  cairo_region_t* region = PictureRegion(hwnd, root, area);
  cairo_t* cr = cairo_create(canvas);
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  // If other windows cover the whole area, the path is empty and the clip lets nothing through.
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (stretched) {
    // Translation comes before scaling, or the origin would be scaled too. A client 200 wide over
    // a picture 100 wide gives a factor of 2.
    cairo_translate(cr, origin.x, origin.y);
    cairo_scale(cr, static_cast<double>(client.right) / h.width, static_cast<double>(client.bottom) / h.height);
    cairo_set_source_surface(cr, picture, 0, 0);
  } else {
    cairo_set_source_surface(cr, picture, origin.x, origin.y);
  }
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_region_destroy(region);
  cairo_surface_destroy(picture);
  cairo_surface_destroy(canvas);
  CanvasPainted(root, area);
}

}  // namespace winapi

BOOL ShowForeignPicture(HWND hwnd) { return winapi::CSurfaceShare::Instance().Recompose(hwnd) ? TRUE : FALSE; }
