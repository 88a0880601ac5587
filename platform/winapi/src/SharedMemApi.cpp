// The file-mapping calls over SharedMemSection, and the table of mapped
// views that keeps each view's block alive.
#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "KernelHandles.h"
#include "SharedMemSection.h"
#include "winapi/sharedmem.h"

namespace {

// Holds the section through a shared pointer, so the block's descriptor stays open while a view
// exists, even after the mapping handle is closed. The byte count is kept because munmap needs the
// length and UnmapViewOfFile receives just an address.
struct View {
  std::shared_ptr<SharedMemSection> section;
  size_t bytes;
};

// Keyed by the address mmap returned, so a view is unmapped by its exact start and not by an
// address inside it. The lock guards the map.
struct ViewTable {
  std::mutex lock;
  std::map<const void*, View> views;
};

ViewTable& Views() {
  static ViewTable* table = new ViewTable;  // outlives static destructors
  return *table;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          LPCSTR name) {
  if (file != INVALID_HANDLE_VALUE) {
    // Only page-file backed blocks are made here.
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // The two halves form one 64-bit size: high 1 and low 0 give 4 GiB.
  uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
  DWORD access = protect & 0xFF;
  if (size == 0 || (access != PAGE_READWRITE && access != PAGE_READONLY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool writable = access == PAGE_READWRITE;
  bool existed = false;
  // For a name that already exists, the section takes the existing block's size, not the one asked
  // for here.
  std::shared_ptr<SharedMemSection> section = (name == nullptr || *name == '\0')
                                                  ? SharedMemSection::Anonymous(size, writable)
                                                  : SharedMemSection::Named(name, true, size, writable, &existed);
  if (!section) return 0;
  HANDLE handle = KernelInsertHandle(section);
  // Set after the insert, so a caller holding a valid handle can tell a new block from one that
  // was already there.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE OpenFileMappingA(DWORD desiredAccess, BOOL, LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool existed = false;
  bool writable = (desiredAccess & FILE_MAP_WRITE) != 0;
  auto section = SharedMemSection::Named(name, false, 0, writable, &existed);
  if (!section) return 0;
  HANDLE handle = KernelInsertHandle(section);
  SetLastError(ERROR_SUCCESS);
  return handle;
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, size_t bytes) {
  auto section = KernelLookupHandleAs<SharedMemSection>(mapping);
  if (!section) return nullptr;
  uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
  // mmap accepts only offsets on a page boundary: with 4096-byte pages, 8192 passes and 100 is
  // refused.
  static const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  if (offset % page != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  // The first test keeps the subtraction from wrapping below zero, and comparing with the
  // remainder avoids an overflow in offset + bytes.
  if (offset >= section->Size() || (bytes != 0 && bytes > section->Size() - offset)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Zero asks for the rest of the block: 12288 bytes at offset 4096 map 8192.
  if (bytes == 0) bytes = static_cast<size_t>(section->Size() - offset);
  bool write = (desiredAccess & FILE_MAP_WRITE) != 0;
  if (write && !section->Writable()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  int protection = write ? PROT_READ | PROT_WRITE : PROT_READ;
  void* view = mmap(nullptr, bytes, protection, MAP_SHARED, section->Fd(), static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  ViewTable& table = Views();
  std::lock_guard<std::mutex> guard(table.lock);
  table.views[view] = View{std::move(section), bytes};
  return view;
}

BOOL UnmapViewOfFile(LPCVOID address) {
  std::shared_ptr<SharedMemSection> section;  // dropped after the lock
  ViewTable& table = Views();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.views.find(address);
  if (it == table.views.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Unmapping and erasing share one lock hold. Once the range is free, another thread's mmap may
  // return the same address, and its new entry must not be the one erased here.
  munmap(const_cast<void*>(address), it->second.bytes);
  section = std::move(it->second.section);
  table.views.erase(it);
  return TRUE;
}
