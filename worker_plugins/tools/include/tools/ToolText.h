// Pieces of the companion tools' texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/ClientPlugIn.h"

// The media bytes of the recordings in [from, to]: a segment wholly inside
// counts whole, one that overlaps by its share of the seconds (a segment
// without duration then counts nothing).
int64_t EstimateMediaLength(const std::vector<PLAYBACK_SEGMENT_INFO>& segments, int64_t from, int64_t to);
// Local time as the tools read it: "%04d-%02d-%02dT%02d:%02d:%02d.000Z".
std::string ToolTimeText(int64_t seconds);
// The text with every part between `open` and the next `close` (or every
// occurrence of `open` itself when close is empty) shown as "***".
std::string MaskedText(const std::string& text, const std::string& open, const std::string& close);
