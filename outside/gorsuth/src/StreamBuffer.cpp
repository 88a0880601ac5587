/*
 * Queues bytes between a writer and a reader, beside a second queue of each write's length and
 * time. Read takes the same count from both, so the lengths left in m_writes add up to the size of
 * m_bytes. One mutex guards all state, and only Read waits for data. SetCapacity must come first,
 * as a capacity of 0 refuses any non-empty write.
 */
#include "StreamBuffer.h"

#include <algorithm>

void StreamBuffer::SetCapacity(size_t bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_capacity = bytes;
}

bool StreamBuffer::Write(const uint8_t* data, size_t length) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The min keeps the subtraction from wrapping when the capacity was lowered below what is
    // held.
    if (length > m_capacity - std::min(m_capacity, m_bytes.size())) return false;
    m_bytes.insert(m_bytes.end(), data, data + length);
    m_newest = Clock::now();
    if (length > 0) m_writes.push_back(Written{length, m_newest});
  }
  m_changed.notify_all();
  return true;
}

size_t StreamBuffer::Read(uint8_t* out, size_t length) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_interrupted || !m_bytes.empty(); });
  // An interrupt wins over waiting data, which stays queued.
  if (m_interrupted) return 0;
  const size_t n = std::min(length, m_bytes.size());
  std::copy_n(m_bytes.begin(), n, out);
  m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(n));
  // After writes of 600 and 600 bytes, a read of 800 drops the first entry, leaves 400 in the
  // second and takes the second's time.
  for (size_t taken = n; taken > 0 && !m_writes.empty();) {
    Written& first = m_writes.front();
    m_lastRead = first.at;
    const size_t part = std::min(taken, first.left);
    first.left -= part;
    taken -= part;
    if (first.left == 0) m_writes.pop_front();
  }
  return n;
}

void StreamBuffer::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bytes.clear();
  m_writes.clear();
  m_lastRead = Clock::time_point{};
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

std::chrono::milliseconds StreamBuffer::Behind() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_lastRead == Clock::time_point{}) return std::chrono::milliseconds(0);
  return std::chrono::duration_cast<std::chrono::milliseconds>(m_newest - m_lastRead);
}
