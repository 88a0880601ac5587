#include "StreamBuffer.h"

#include <algorithm>

void StreamBuffer::SetCapacity(size_t bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_capacity = bytes;
}

bool StreamBuffer::Write(const uint8_t* data, size_t length) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (length > m_capacity - std::min(m_capacity, m_bytes.size())) return false;
    m_bytes.insert(m_bytes.end(), data, data + length);
  }
  m_changed.notify_all();
  return true;
}

size_t StreamBuffer::Read(uint8_t* out, size_t length) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_interrupted || !m_bytes.empty(); });
  if (m_interrupted) return 0;
  const size_t n = std::min(length, m_bytes.size());
  std::copy_n(m_bytes.begin(), n, out);
  m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

void StreamBuffer::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bytes.clear();
}

void StreamBuffer::Interrupt() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interrupted = true;
  }
  m_changed.notify_all();
}

void StreamBuffer::Resume() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_interrupted = false;
}

size_t StreamBuffer::Size() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bytes.size();
}
