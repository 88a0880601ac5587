// The pictures the painters draw: PNG resources of this library by id,
// decoded once and kept until the last layout handle goes. Callers keep
// plain pointers; a picture that cannot be had is none, and the next
// request looks for it again.
#pragma once

#include <map>
#include <memory>

#include "winapi/gdiplus.h"

class PngCache {
 public:
  // The ids of the library's pictures.
  static constexpr int kIds[17] = {101, 103, 104, 105, 106, 107, 108, 109, 110,
                                   111, 112, 113, 118, 119, 120, 121, 124};

  static Gdiplus::Image* GetImage(int id);
  static void Clear();

 private:
  static std::map<int, std::unique_ptr<Gdiplus::Image>>& Images();
};
