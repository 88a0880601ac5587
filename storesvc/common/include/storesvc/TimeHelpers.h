// Time texts of the storage services, in the PC's local time.
#pragma once

#include <cstdint>
#include <string>

namespace storesvc {

// Largest time the platform can break down (early on 1 January 3001 UTC).
constexpr int64_t kLastTime = 32535244799LL;

// "%Y-%m-%dT%H:%M:%S.000" of the local time; empty outside 0..kLastTime.
std::string timeToText(int64_t seconds);

// Reads "%d-%d-%dT%d:%d:%d.000Z" (first 255 characters) as local time; the
// storage services write their local time with that "Z". 0 for an empty or
// unusable text.
int64_t textToTime(const std::string& text);

// Seconds of a local time; hour, minute or second out of range become 0,
// month and day are left to the platform to normalise. 0 for a date that
// gives no time between 1970 and kLastTime.
int64_t makeLocalTime(int hour, int minute, int second, int year, int month, int day);

}  // namespace storesvc
