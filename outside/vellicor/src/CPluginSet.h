// The worker's plug-ins by platform kind: 0 the video-management plug-in,
// 1 the cascade gateway's plug-in (also the one a 13102 answer hands a
// window to). Each is loaded when a window first needs it.
#pragma once

#include "CPluginHost.h"

class CPluginSet {
 public:
  static constexpr int kVms = 0;
  static constexpr int kCascade = 1;

  CPluginSet();
  // The plug-in of a platform kind (other kinds: the video-management one).
  CPluginHost& For(int platformKind);

 private:
  CPluginHost m_vms;
  CPluginHost m_cascade;
};
