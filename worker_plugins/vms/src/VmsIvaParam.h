// What the client's analysis request (an IvaAnalyzeParam document) gives
// the analysis tool.
#pragma once

#include <cstdint>
#include <string>

struct VmsIvaParam {
  std::string vision;
  std::string cameraName;
  std::string ivaAddress;
  int ivaPort = 0;
  std::string user;
  std::string platformUrl;
  std::string archiveCode;
  std::string userData;
  std::string fennowAddress;
  int fennowPort = 0;
  std::string fennowUser;
  std::string fennowPassword;
};

// The rest of the analysis tool's document: the recordings and the camera.
struct VmsIvaStream {
  std::string cameraIndexCode;
  int64_t begin = 0;
  int64_t end = 0;
  int recordServerPort = 0;
  std::string streamUrl;
  std::string decodeTag;
};
