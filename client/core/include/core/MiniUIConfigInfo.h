// Window settings of the compact player.
#pragma once

#include <cstdint>

struct MINIUI_CONFIG_INFO {
  int32_t miniUIEnable = 0;
  // The default 500 by 375 stays above the 400 by 300 minimum below, and both are 4:3.
  int32_t defaultWidth = 500;
  int32_t defaultHeight = 375;
  int32_t minWidth = 400;
  int32_t minHeight = 300;
  int32_t isFixCtrlBar = 1;
  int32_t isFixToolBar = 1;
  int32_t forceMultiMini = 0;
  int32_t fixMultiMiniToolbar = 1;
  int32_t wndTopMost = 0;
};
