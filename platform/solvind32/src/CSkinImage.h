// An image resource of a skin: a file, or a colour when there is none.
#pragma once

#include <string>

#include "winapi/gdi.h"

class CSkinImage {
 public:
  std::string name;
  std::string path;     // resolved file, empty when there is none
  COLORREF color = CLR_INVALID;  // drawn when the file cannot be
  // The file holds `states` pictures side by side: normal, hover, pressed,
  // disabled (and for checks and radios the same four again, checked).
  int states = 1;
  // Margins kept unscaled when the picture is stretched (nine-slice); all
  // zero stretches the whole picture.
  RECT slice{};
};
