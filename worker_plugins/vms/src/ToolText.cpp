/*
 * Estimates download sizes and prepares times and masked texts for the tools, without keeping any
 * state.
 */
#include "ToolText.h"

#include <algorithm>

#include "TarrowenText.h"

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
    // A segment from 0 to 100 with 1000 bytes, asked for from 50 to 200, overlaps by 50 and adds
    // 500. The product is formed in double because it could overflow 64-bit integers.
    total += static_cast<int64_t>(static_cast<double>(s.mediaLength) * static_cast<double>(overlap) /
                                  static_cast<double>(duration));
  }
  return total;
}

std::string ToolTimeText(int64_t seconds) {
  std::string text = LocalTimeText(seconds);  // "yyyy-mm-dd hh:mm:ss"
  if (text.size() > 10) text[10] = 'T';
  return text + ".000Z";
}

std::string MaskedText(const std::string& text, const std::string& open, const std::string& close) {
  // An empty open would be found at every position without moving on, and the loop would not end.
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
    // Resumes at the close mark, so both marks stay in the output: "<p>x</p>" becomes
    // "<p>***</p>".
    at = end;
  }
  return out + text.substr(at);
}
