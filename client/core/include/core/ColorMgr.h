// The colours of the self-painted windows, one fixed table per skin: skin
// mode 1 (dark) and skin mode 0 (blue), ids 0 to 17.
#pragma once

#include <map>
#include <mutex>

#include "winapi/wintypes.h"

class CColorMgr {
 public:
  static CColorMgr* GetInstance();
  static void ReleaseInstance();

  void InitColorTable();
  void SetSkinMode(int mode);
  // The colour of the id in the current skin's table; white when the skin
  // has no table or the table no such id.
  COLORREF GetColor(int id) const;

 private:
  CColorMgr() = default;

  mutable std::mutex mutex_;
  std::map<int, std::map<int, COLORREF>> tables_;
  int skinMode_ = 1;
};
