#include "ForeignSurface.h"

#include <cairo.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "GdiObjects.h"
#include "MessageHub.h"
#include "RemoteLink.h"
#include "SurfaceShare.h"
#include "WindowDirectory.h"

namespace winapi {
namespace {

// One mapped surface; kept by the cache and by every DC drawing into it, so
// a surface replaced while a frame is drawn stays mapped until that DC ends.
struct Mapping {
  ~Mapping() {
    if (base != MAP_FAILED) munmap(base, size);
  }
  void* base = MAP_FAILED;
  size_t size = 0;
  const SurfaceHeader* header = nullptr;
  // The size as checked against the mapping when it was mapped: the header
  // lies in memory the owner writes, so it is not read again for sizes.
  int width = 0, height = 0, stride = 0;
  uint32_t generation = 0;

  bool retired() const { return __atomic_load_n(&header->retired, __ATOMIC_ACQUIRE) != 0; }
};

std::mutex& CacheLock() {
  static auto* m = new std::mutex;
  return *m;
}

std::unordered_map<HWND, std::shared_ptr<Mapping>>& Cache() {
  static auto* map = new std::unordered_map<HWND, std::shared_ptr<Mapping>>;
  return *map;
}

const cairo_user_data_key_t kMappingKey{};

// Maps a descriptor the owner handed over, checking that the surface is what
// its header says before anything is drawn into it.
std::shared_ptr<Mapping> MapSurface(const SurfaceGrant& grant) {
  auto m = std::make_shared<Mapping>();
  struct stat st {};
  if (fstat(grant.fd, &st) != 0 || st.st_size < static_cast<off_t>(kSurfacePixelOffset)) return nullptr;
  m->size = static_cast<size_t>(st.st_size);
  m->base = mmap(nullptr, m->size, PROT_READ | PROT_WRITE, MAP_SHARED, grant.fd, 0);
  if (m->base == MAP_FAILED) return nullptr;
  m->header = static_cast<const SurfaceHeader*>(m->base);
  const SurfaceHeader h = *m->header;  // one read: the owner may write it meanwhile
  if (h.magic != kSurfaceMagic || h.generation != grant.generation || h.width != grant.width ||
      h.height != grant.height || h.stride < h.width * 4 ||
      kSurfacePixelOffset + size_t(h.stride) * size_t(h.height) > m->size) {
    return nullptr;
  }
  m->generation = h.generation;
  m->width = h.width;
  m->height = h.height;
  m->stride = h.stride;
  return m;
}

}  // namespace

DWORD ForeignOwner(HWND hwnd) {
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    if (hub.FindLocked(hwnd) != nullptr) return 0;
  }
  auto remote = CWindowDirectory::Instance().Find(hwnd);
  if (!remote || remote->processId == static_cast<DWORD>(getpid())) return 0;
  return remote->processId;
}

namespace {

std::shared_ptr<Mapping> CachedMapping(HWND hwnd) {
  std::lock_guard<std::mutex> lock(CacheLock());
  auto it = Cache().find(hwnd);
  return it != Cache().end() ? it->second : nullptr;
}

HDC DcOver(HWND hwnd, const std::shared_ptr<Mapping>& mapping) {
  const Mapping& m = *mapping;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(mapping->base) + kSurfacePixelOffset, CAIRO_FORMAT_RGB24, m.width, m.height, m.stride);
  cairo_surface_set_user_data(surface, &kMappingKey, new std::shared_ptr<Mapping>(mapping),
                              [](void* data) { delete static_cast<std::shared_ptr<Mapping>*>(data); });
  HDC dc = gdi::CreateCanvasDc(hwnd, surface, POINT{0, 0}, RECT{0, 0, m.width, m.height});
  cairo_surface_destroy(surface);
  return dc;
}

}  // namespace

// The owner retires a surface as soon as its window is resized or goes: one
// that is not retired is the window's current surface, drawn into without
// asking the owner again (a video draws many frames a second).
HDC ForeignWindowDc(HWND hwnd, DWORD owner) {
  std::shared_ptr<Mapping> mapping = CachedMapping(hwnd);
  if (mapping && !mapping->retired()) return DcOver(hwnd, mapping);
  SurfaceGrant grant = CRemoteLink::Instance().RequestSurface(owner, hwnd, mapping ? mapping->generation : 0, false);
  if (!grant.ok || grant.width <= 0 || grant.height <= 0 || (grant.fd < 0 && !mapping)) {
    if (grant.fd >= 0) close(grant.fd);
    std::lock_guard<std::mutex> lock(CacheLock());
    Cache().erase(hwnd);
    return 0;
  }
  if (grant.fd >= 0) {
    mapping = MapSurface(grant);
    close(grant.fd);
    std::lock_guard<std::mutex> lock(CacheLock());
    if (!mapping) {
      Cache().erase(hwnd);
      return 0;
    }
    Cache()[hwnd] = mapping;
  }
  return DcOver(hwnd, mapping);
}

int ReleaseForeignDc(HWND hwnd, HDC hdc, DWORD owner) {
  auto dc = gdi::FindDc(hdc);
  if (!dc || dc->memory || dc->hwnd != hwnd || dc->canvas == nullptr) return 0;
  auto* held = static_cast<std::shared_ptr<Mapping>*>(cairo_surface_get_user_data(dc->canvas, &kMappingKey));
  std::shared_ptr<Mapping> mapping = held ? *held : nullptr;
  DeleteDC(hdc);
  if (!mapping || mapping->retired()) return 0;
  RECT all{0, 0, mapping->width, mapping->height};
  if (CRemoteLink::Instance().Present(owner, hwnd, mapping->generation, all)) return 1;
  // An owner that cannot be told is asked again at the next frame.
  std::lock_guard<std::mutex> lock(CacheLock());
  auto it = Cache().find(hwnd);
  if (it != Cache().end() && it->second == mapping) Cache().erase(it);
  return 0;
}

bool ForeignClientRect(HWND hwnd, DWORD owner, RECT* rect) {
  // A current surface has the window's client size.
  if (std::shared_ptr<Mapping> mapping = CachedMapping(hwnd); mapping && !mapping->retired()) {
    *rect = RECT{0, 0, mapping->width, mapping->height};
    return true;
  }
  SurfaceGrant grant = CRemoteLink::Instance().RequestSurface(owner, hwnd, 0, true);
  if (!grant.ok) return false;
  *rect = RECT{0, 0, grant.width, grant.height};
  return true;
}

}  // namespace winapi
