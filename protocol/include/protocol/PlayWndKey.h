// The key that names a play cell in every worker command and result.
#pragma once

#include <cstdint>

using PLAY_WND_KEY = int32_t;

constexpr PLAY_WND_KEY PLAY_WND_KEY_ALL = -1;  // every cell of the page
constexpr int PLAY_WND_CELL_COUNT = 25;
constexpr PLAY_WND_KEY PlaybackWndKey(int cell) { return 100 + cell; }
constexpr PLAY_WND_KEY LiveWndKey(int cell) { return 200 + cell; }
