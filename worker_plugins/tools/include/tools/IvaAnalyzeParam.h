// What the client's analysis request (an IvaAnalyzeParam document) gives
// the analysis tool.
#pragma once

#include <string>

struct IvaAnalyzeParam {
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

// The children of the root "IvaAnalyzeParam" by name, in any order, others
// passed over; false when the text is no such document or the root has no
// child.
bool ReadIvaAnalyzeParam(const std::string& text, IvaAnalyzeParam& param);
