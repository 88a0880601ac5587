// What the analysis tool's document of this plug-in is made of.
#pragma once

#include <cstdint>
#include <string>

#include "tools/IvaAnalyzeParam.h"

using VmsIvaParam = IvaAnalyzeParam;

// The rest of the analysis tool's document: the recordings and the camera.
struct VmsIvaStream {
  std::string cameraIndexCode;
  int64_t begin = 0;
  int64_t end = 0;
  int recordServerPort = 0;
  std::string streamUrl;
  std::string decodeTag;
};
