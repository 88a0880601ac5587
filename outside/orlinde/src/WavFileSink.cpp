/*
 * Streams samples into a WAV file whose 44-byte head is written twice. Open writes it with a data
 * size of 0 to reserve the space, Write appends samples and sums their bytes in m_bytes, and Close
 * goes back to the start to write the final sizes.
 */
#include "WavFileSink.h"

#include <cstring>

namespace orlinde {

namespace {

// Stores the low byte first whatever the host's byte order: 8000 (0x1F40) becomes 40 1F 00 00.
void Put32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

void Put16(unsigned char* at, uint16_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}

void WriteHead(std::FILE* file, uint32_t rate, uint32_t dataBytes) {
  unsigned char head[44];
  std::memcpy(head, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36.
  Put32(head + 4, 36 + dataBytes);
  std::memcpy(head + 8, "WAVEfmt ", 8);
  Put32(head + 16, 16);
  Put16(head + 20, 1);
  Put16(head + 22, 1);
  Put32(head + 24, rate);
  Put32(head + 28, rate * 2);
  Put16(head + 32, 2);
  Put16(head + 34, 16);
  std::memcpy(head + 36, "data", 4);
  Put32(head + 40, dataBytes);
  std::fseek(file, 0, SEEK_SET);
  std::fwrite(head, 1, sizeof head, file);
}

}  // namespace

bool WavFileSink::Open(int rate) {
  Close();
  if (m_path.empty()) return false;
  m_file = std::fopen(m_path.c_str(), "wb");
  if (m_file == nullptr) return false;
  m_bytes = 0;
  m_rate = static_cast<uint32_t>(rate);
  WriteHead(m_file, m_rate, 0);
  return true;
}

void WavFileSink::Write(const std::vector<int16_t>& samples) {
  if (m_file == nullptr || samples.empty()) return;
  // Counts what fwrite accepted, so a short write does not inflate the head's size.
  m_bytes += static_cast<uint32_t>(std::fwrite(samples.data(), sizeof(int16_t), samples.size(), m_file) * sizeof(int16_t));
}

void WavFileSink::Close() {
  if (m_file == nullptr) return;
  WriteHead(m_file, m_rate, m_bytes);
  std::fclose(m_file);
  m_file = nullptr;
}

}  // namespace orlinde
