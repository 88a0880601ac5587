// An image resource of a skin: a file, or a colour when there is none.
#pragma once

#include <string>

#include "winapi/gdi.h"

class CSkinImage {
 public:
  std::string name;
  std::string path;     // resolved file, empty when there is none
  COLORREF color = CLR_INVALID;  // drawn when the file cannot be
};
