// Global memory blocks and the stream over one.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "winapi/Resource.h"

namespace {

// Hands out heap blocks as opaque handles and offers a seekable stream over one. A handle is the
// Block's own address and counts as valid only while Live() holds it; GlobalAlloc enters it and
// GlobalFree takes it out, both under the mutex. The stream works directly on the block's bytes,
// so a write that grows them changes what GlobalSize reports, and a block the stream does not own
// must outlive it.
struct Block {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

std::unordered_set<Block*>& Live() {
  static auto* s = new std::unordered_set<Block*>();
  return *s;
}

// Looks the address up without dereferencing it, so a handle that is not in the set gives null
// before its memory is touched.
Block* Checked(HGLOBAL mem) {
  auto* b = static_cast<Block*>(mem);
  std::lock_guard<std::mutex> lock(Lock());
  return Live().count(b) ? b : nullptr;
}

class HGlobalStream final : public IStream {
 public:
  HGlobalStream(Block* b, bool own) : block_(b), own_(own) {}
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) {
      if (own_) GlobalFree(block_);
      delete this;
    }
    return n;
  }
  HRESULT Read(void* buffer, ULONG size, ULONG* read) override {
    if (!buffer && size) return E_POINTER;
    // A seek may leave pos_ past the end; the test keeps the unsigned subtraction from wrapping.
    // With 10 bytes and pos_ 8, a read of 4 copies 2 and returns S_FALSE.
    size_t have = block_->bytes.size() > pos_ ? block_->bytes.size() - pos_ : 0;
    size_t n = std::min<size_t>(size, have);
    if (n) std::memcpy(buffer, block_->bytes.data() + pos_, n);
    pos_ += n;
    if (read) *read = ULONG(n);
    return n == size ? S_OK : S_FALSE;
  }
  HRESULT Write(const void* buffer, ULONG size, ULONG* written) override {
    if (!buffer && size) return E_POINTER;
    try {
      // resize zero-fills a gap left by a seek: 10 bytes, pos_ 12 and size 4 give 16 bytes, with
      // 10 and 11 zero.
      if (pos_ + size > block_->bytes.size()) block_->bytes.resize(pos_ + size);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (size) std::memcpy(block_->bytes.data() + pos_, buffer, size);
    pos_ += size;
    if (written) *written = size;
    return S_OK;
  }
  HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPosition) override {
    int64_t base = origin == STREAM_SEEK_SET ? 0
                   : origin == STREAM_SEEK_CUR ? int64_t(pos_)
                   : origin == STREAM_SEEK_END ? int64_t(block_->bytes.size()) : -1;
    // An unknown origin has base -1 and is refused here too.
    if (base < 0 || base + move < 0) return E_INVALIDARG;
    pos_ = size_t(base + move);
    if (newPosition) *newPosition = pos_;
    return S_OK;
  }
  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return E_POINTER;
    stat->cbSize = block_->bytes.size();
    return S_OK;
  }

 private:
  ~HGlobalStream() override = default;
  Block* block_;
  bool own_;
  size_t pos_ = 0;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  auto* b = new (std::nothrow) Block();
  if (!b) return nullptr;
  try {
    b->bytes.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    delete b;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(Lock());
  Live().insert(b);
  return b;
}

LPVOID GlobalLock(HGLOBAL mem) {
  Block* b = Checked(mem);
  if (!b) return nullptr;
  ++b->locks;
  return b->bytes.empty() ? nullptr : b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  Block* b = Checked(mem);
  if (!b || b->locks == 0) return FALSE;
  // The last unlock returns FALSE, as an unknown handle does.
  return --b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  auto* b = static_cast<Block*>(mem);
  {
    std::lock_guard<std::mutex> lock(Lock());
    // Erasing before the delete makes a second free of the handle return it unchanged.
    if (!Live().erase(b)) return mem;
  }
  delete b;
  return nullptr;
}

size_t GlobalSize(HGLOBAL mem) {
  Block* b = Checked(mem);
  return b ? b->bytes.size() : 0;
}

// Without a handle the stream gets an empty block and owns it, whatever deleteOnRelease says.
HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, IStream** stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  Block* b = mem ? Checked(mem) : static_cast<Block*>(GlobalAlloc(GMEM_MOVEABLE, 0));
  if (!b) return mem ? E_INVALIDARG : E_OUTOFMEMORY;
  *stream = new (std::nothrow) HGlobalStream(b, mem == nullptr || deleteOnRelease);
  if (!*stream) {
    if (!mem) GlobalFree(b);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
