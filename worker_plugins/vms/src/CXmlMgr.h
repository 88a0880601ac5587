// Readers of the video-management service's parameter documents.
#pragma once

#include <string>

#include "VmsPlayRealParam.h"

class CXmlMgr {
 public:
  // 1 when the document was read, 0 otherwise (the record may be partly filled).
  static int ParsePlayRealParam(VmsPlayRealParam& record, const std::string& text);
};
