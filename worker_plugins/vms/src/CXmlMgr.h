// Readers of the video-management service's parameter documents.
#pragma once

#include <string>

#include "VmsIvaParam.h"
#include "VmsPlayBackParam.h"
#include "VmsPlayRealParam.h"
#include "VmsRecordLocation.h"

struct PLAYBACK_CAMERA_INFO;

class CXmlMgr {
 public:
  // 1 when the document was read, 0 otherwise (the record may be partly filled).
  static int ParsePlayRealParam(VmsPlayRealParam& record, const std::string& text);
  static int ParsePlayBackParam(VmsPlayBackParam& record, const std::string& text);
  // The record query sent to every record location; empty without a request.
  static std::string BuildQueryCondition(const VmsPlayBackParam& record, const PLAYBACK_CAMERA_INFO* request);
  // Fills the play URL, the segments and the span of a location record whose
  // location is set. Overlapping segments are cut at the next one's begin.
  static void ParseRecordSegment(const std::string& text, VmsRecordLocation& record);

  // The download tool's segment list of one span (times as the tool's text).
  static std::string BuildToolSegmentList(const std::string& begin, const std::string& end, int recordType,
                                          int64_t mediaLength, const std::string& playUrl);
  // 1 when the text is an IvaAnalyzeParam document with children, 0 otherwise.
  static int ParseIvaAnalyzeParam(const std::string& text, VmsIvaParam& param);
  // The analysis tool's document.
  static std::string BuildQorProtocol(const VmsIvaParam& param, const VmsIvaStream& stream);
};
