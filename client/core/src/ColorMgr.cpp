#include "core/ColorMgr.h"

#include <iterator>

namespace {

std::mutex g_instanceMutex;
CColorMgr* g_instance = nullptr;

const COLORREF kWhite = 0xFFFFFF;

// Colour id -> {skin mode 1, skin mode 0}, as COLORREF 0x00BBGGRR.
const COLORREF kColours[][2] = {
    {0x1E1E1E, 0xFFFFFF},  // 0 time bar: scale background
    {0xFFDE00, 0xFF5EF9},  // 1 time bar: second scale pen
    {0xFFDE00, 0xFF5EF9},  // 2 time bar: third scale pen
    {0xA1FF97, 0xCC6600},  // 3 time bar: first dashed pen
    {0x00FF00, 0xCC6600},  // 4 time bar: second dashed pen
    {0x6C6C6C, 0x9A7854},  // 5 time bar: first scale pen and scale text
    {0x1E1E1E, 0xD0C2B3},  // 6 time bar: track area background
    {0x6B6B6B, 0xF7E1D0},  // 7 time bar: selected track background
    {0x343434, 0xFFFFFF},  // 8 time bar: other tracks background
    {0x464646, 0xBEA283},  // 9 time bar: head background
    {0x6B6B6B, 0xFFFFFF},  // 10 time bar: head text
    {0x7F6C4E, 0xE8B287},  // 11 time bar: fill of a wholly filled track
    {0x050303, 0x5B524C},  // 12 background of cells, video windows, compact player
    {0x404040, 0x49413C},  // 13 play grid: cell frame pen
    {0x03DFFF, 0x03DFFF},  // 14 play grid: focus cell pen
    {0xB7B7B7, 0xB7B7B7},  // 15 PTZ overlay button, normal
    {0xA0A0A0, 0xA0A0A0},  // 16 PTZ overlay button, hovered
    {0x0B0CA4, 0xABA29D},  // 17 video window text
};

}  // namespace

CColorMgr* CColorMgr::GetInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (g_instance == nullptr) g_instance = new CColorMgr();
  return g_instance;
}

void CColorMgr::ReleaseInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  delete g_instance;
  g_instance = nullptr;
}

void CColorMgr::InitColorTable() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int id = 0; id < static_cast<int>(std::size(kColours)); ++id) {
    tables_[1][id] = kColours[id][0];
    tables_[0][id] = kColours[id][1];
  }
}

void CColorMgr::SetSkinMode(int mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  skinMode_ = mode;
}

COLORREF CColorMgr::GetColor(int id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto table = tables_.find(skinMode_);
  if (table == tables_.end()) return kWhite;
  auto colour = table->second.find(id);
  return colour == table->second.end() ? kWhite : colour->second;
}
