// One row of the picture list; a heap copy goes to the main dialog with
// message 11052, which frees it.
#pragma once

#include <cstdint>
#include <string>

struct PICLIST_ITEM_INFO {
  int32_t id = 0;
  int32_t kind = 0;  // 0 picture, 1 clip or recording
  std::string folder;  // ends with its separator
  std::string thumbnailPath;
  std::string fileName;
  int64_t time = 0;
  int64_t secondTime = 0;
  int64_t downloadBegin = 0;
  int64_t downloadEnd = 0;
  int32_t duration = 0;
  int32_t associatedId = -1;
  std::string indexCode;
  int32_t uploaded = 0;
  int32_t uploading = 0;
  int32_t downloadRow = 0;
  int32_t downloadProgress = 0;
  int32_t uploadProgress = 0;
  std::string extra;
};
