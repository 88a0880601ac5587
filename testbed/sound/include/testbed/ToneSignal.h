// Test sound: a sine tone written as a WAV file, and the frequency that a
// stretch of decoded sound carries, so a test can tell that what was said
// is what was heard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testbed {

std::vector<int16_t> ToneSamples(double frequency, int rate, double seconds, double level = 0.5);
// A mono 16-bit PCM WAV file.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate);
// The samples of a mono 16-bit PCM WAV file and its rate; false when the
// file is not one.
bool ReadWav(const std::string& path, std::vector<int16_t>& samples, int& rate);
// The frequency of the loud part of the sound (samples above a tenth of the
// peak), measured by its crossings; 0 for silence.
double ToneFrequency(const std::vector<int16_t>& samples, int rate);

}  // namespace testbed
