// The selection the wall view hands to the send-to-wall dialog.
#pragma once

#include <string>

// What the wall view selected: the wall window id (-1 none), the window
// key (-1 none) and the view's layout handle that holds it.
struct ToWallSelection {
  int wallWindowId = -1;
  int key = -1;
  void* layout = nullptr;
  std::string uri;  // the selected window's URI, as the view recorded it
};
