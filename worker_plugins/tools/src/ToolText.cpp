/*
 * Helpers for the tools' texts that keep no state between calls: a size estimate over found
 * recordings, a time stamp, and the masking of parts of a text.
 */
#include "tools/ToolText.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

int64_t EstimateMediaLength(const std::vector<PLAYBACK_SEGMENT_INFO>& segments, int64_t from, int64_t to) {
  int64_t total = 0;
  for (const PLAYBACK_SEGMENT_INFO& s : segments) {
    if (s.end < from || s.begin > to) continue;
    if (s.begin >= from && s.end <= to) {
      total += s.mediaLength;
      continue;
    }
    const int64_t duration = s.end - s.begin;
    if (duration <= 0) continue;
    const int64_t overlap = std::min(s.end, to) - std::max(s.begin, from);
    // The share is cut to whole bytes: 1000 bytes over seconds 0 to 100, asked for 50 to 200,
    // overlap by 50 and add 500.
    total += static_cast<int64_t>(static_cast<double>(s.mediaLength) * static_cast<double>(overlap) /
                                  static_cast<double>(duration));
  }
  return total;
}

std::string ToolTimeText(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.000Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::string MaskedText(const std::string& text, const std::string& open, const std::string& close) {
  // An empty opening mark matches everywhere without moving on, so the loop below would not end.
  if (open.empty()) return text;
  std::string out;
  size_t at = 0;
  for (size_t found = text.find(open); found != std::string::npos; found = text.find(open, at)) {
    if (close.empty()) {
      out += text.substr(at, found - at) + "***";
      at = found + open.size();
      continue;
    }
    const size_t from = found + open.size();
    const size_t end = text.find(close, from);
    if (end == std::string::npos) break;
    out += text.substr(at, from - at) + "***";
    // Copying resumes at the closing mark, so both marks survive: with "<P>" and "</P>",
    // "<P>x</P>" becomes "<P>***</P>".
    at = end;
  }
  return out + text.substr(at);
}
