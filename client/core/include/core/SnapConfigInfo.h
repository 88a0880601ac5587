// Snapshot and clip settings of the client.
#pragma once

#include <cstdint>

struct SNAP_CONFIG_INFO {
  char pictureFolder[512] = "C:\\Kavrel\\PlatPlayer\\Picture\\";
  int32_t pictureFormat = 0;  // 0 JPEG, 1 BMP
  int32_t pictureFrame = 0;
  int32_t pictureInterval = 1000;  // milliseconds between the pictures of one snapshot
  int32_t pictureCount = 3;
  char recordFolder[512] = "C:\\Kavrel\\PlatPlayer\\Record\\";
  uint32_t recordPacketSize = 0x40000000;  // bytes per clip file
};
