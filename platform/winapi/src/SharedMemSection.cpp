// Named and anonymous shared-memory blocks.
#include "SharedMemSection.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

std::shared_ptr<SharedMemSection> SharedMemSection::Named(const char* name, bool create, uint64_t size,
                                                          bool writable, bool* alreadyExisted) {
  std::shared_ptr<SharedMemSection> section(new SharedMemSection);
  auto initialise = [&](int fd) {
    // Truncating to nothing first throws stale bytes away: a new block is zero.
    return ftruncate(fd, 0) == 0 && ftruncate(fd, static_cast<off_t>(size)) == 0;
  };
  bool created = false;
  section->file_ = KernelNamedObject::Acquire("section", name, create, initialise, &created);
  if (!section->file_) return nullptr;
  struct stat st {};
  // The size is read from the file because OpenFileMappingA passes 0 and an existing block keeps
  // its own size.
  if (fstat(section->file_->Fd(), &st) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  section->size_ = static_cast<uint64_t>(st.st_size);
  // Belongs to this section object, not to the block, so two handles to one name may differ in
  // write access.
  section->writable_ = writable;
  *alreadyExisted = !created;
  return section;
}

std::shared_ptr<SharedMemSection> SharedMemSection::Anonymous(uint64_t size, bool writable) {
  // The memfd name is a label and need not be unique. MFD_CLOEXEC keeps the descriptor out of
  // programs started by exec.
  int fd = memfd_create("kavrel-section", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
    if (fd >= 0) close(fd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::shared_ptr<SharedMemSection> section(new SharedMemSection);
  section->anonymousFd_ = fd;
  section->size_ = size;
  section->writable_ = writable;
  return section;
}

// Closes an anonymous descriptor; that of a named block belongs to file_. Views already mapped
// stay valid after the close.
SharedMemSection::~SharedMemSection() {
  if (anonymousFd_ >= 0) close(anonymousFd_);
}
