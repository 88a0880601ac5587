// The documents handed over with case material: the case-resource
// descriptor of a direct upload, the case-resource text of the older tool
// service, the label descriptor of the case assistant and the mark tool's
// sidecar. Values come in GBK; every document is UTF-8 throughout, and an
// existing label document beside the file is nested as UTF-8 too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/PicListItemInfo.h"
#include "core/TaskBeginInfo.h"

struct CASE_DESCRIPTOR_INPUT {
  std::string caseNumber;
  int kind = 0;
  std::string fileId;
  std::vector<std::string> sourceFileIds;  // finished partner uploads
  std::string localPath;
  int64_t fileSize = -1;
  std::string creator;
  bool coverAge = false;
  std::string oldFileId;
  std::string resourceTime;
  std::string longitude;
  std::string latitude;
};

// The root element "lableToolParam" of the document at path as UTF-8 text,
// empty when the file is missing or has another root.
std::string ReadLabelElement(const std::string& path);

std::string BuildCaseDescriptor(const CASE_DESCRIPTOR_INPUT& in);
// The case-resource JSON text of the older tool service (the coordinates
// converted to UTF-8, every text value escaped as JSON wants it, none cut).
std::string BuildCaseResourceText(int kind, int64_t beginTime, int64_t endTime, int64_t fileSize,
                                  const std::string& fileId, const std::string& resourceTime,
                                  const std::string& longitude, const std::string& latitude);
// The label descriptor of the case assistant for item (and partner).
std::string BuildLabelToolParam(const PICLIST_ITEM_INFO& item, const PICLIST_ITEM_INFO* partner,
                                const TASK_BEGIN_INFO& camera, const std::string& existingLabel);
// The mark tool's sidecar document.
std::string BuildMarkSidecar(int64_t time, const TASK_BEGIN_INFO& camera);
