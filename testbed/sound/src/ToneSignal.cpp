/*
 * Makes a sine tone, stores it as a WAV file, reads such a file back and measures its frequency.
 * WriteWav and ReadWav share one fixed layout, a 44-byte header followed by the samples, so a
 * change to one needs the same change in the other.
 */
#include "testbed/ToneSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testbed {

std::vector<int16_t> ToneSamples(double frequency, int rate, double seconds, double level) {
  std::vector<int16_t> out(static_cast<size_t>(rate * seconds));
  for (size_t i = 0; i < out.size(); ++i) {
    // Level is a share of full scale and must stay within 0 to 1 to fit 16 bits; 0.5 peaks at
    // about 16384.
    out[i] = static_cast<int16_t>(std::lround(level * 32767.0 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate)));
  }
  return out;
}

namespace {

// Writes the lowest byte first, as WAV wants: 16 in 4 bytes becomes 10 00 00 00 in hex.
void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

uint32_t Get(const std::string& in, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return value;
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
  std::string out = "RIFF";
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  // The RIFF size counts what follows this field: 36 more header bytes plus the samples.
  Put(out, 36 + data, 4);
  out += "WAVEfmt ";
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, 1, 2);
  Put(out, static_cast<uint32_t>(rate), 4);
  Put(out, static_cast<uint32_t>(rate * 2), 4);
  Put(out, 2, 2);
  Put(out, 16, 2);
  out += "data";
  Put(out, data, 4);
  out.append(reinterpret_cast<const char*>(samples.data()), data);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

bool ReadWav(const std::string& path, std::vector<int16_t>& samples, int& rate) {
  std::ifstream file(path, std::ios::binary);
  const std::string in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (in.size() < 44 || in.compare(0, 4, "RIFF") != 0 || in.compare(8, 8, "WAVEfmt ") != 0 ||
      Get(in, 20, 2) != 1 || Get(in, 22, 2) != 1 || Get(in, 34, 2) != 16 || in.compare(36, 4, "data") != 0) {
    return false;
  }
  rate = static_cast<int>(Get(in, 24, 4));
  // A size field that claims more than the file holds is cut to the bytes present.
  const size_t bytes = std::min<size_t>(Get(in, 40, 4), in.size() - 44);
  samples.resize(bytes / 2);
  std::memcpy(samples.data(), in.data() + 44, samples.size() * 2);
  return true;
}

double ToneFrequency(const std::vector<int16_t>& samples, int rate) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // A peak below 100 counts as silence.
  if (peak < 100 || rate <= 0) return 0;
  const int threshold = peak / 10;
  // Crossings with hysteresis over the stretch from the first to the last loud sample.
  size_t last = 0;
  int side = 0;
  int crossings = 0;
  size_t firstCrossing = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const int now = samples[i] > threshold ? 1 : (samples[i] < -threshold ? -1 : 0);
    // Samples near zero keep the last side, so small noise there adds no crossings.
    if (now == 0) continue;
    if (side != 0 && now != side) {
      if (crossings == 0) firstCrossing = i;
      ++crossings;
      last = i;
    }
    side = now;
  }
  if (crossings < 3 || last <= firstCrossing) return 0;
  // Crossings are half a period apart: 21 of them over 800 samples at 8000 Hz give 10 periods in
  // 0.1 s, so 100 Hz.
  return (crossings - 1) / 2.0 * rate / static_cast<double>(last - firstCrossing);
}

}  // namespace testbed
