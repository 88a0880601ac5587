// The exported search calls.
#include "pargoss/pargoss_search.h"

#include <cstring>
#include <string>

#include "PargossLibrary.h"
#include "PargossSearches.h"
#include "pargoss/PargossWire.h"

namespace {

// All the search families share one handle counter, but each passes its own kind, so a handle
// works only with the family that started it.
PargossSearches& Searches() { return PargossSearches::Instance(); }

int BadArgument() {
  PargossLibrary::SetLastError(PARGOSS_ERR_BAD_ARGUMENT);
  return -1;
}

}  // namespace

extern "C" {

int32_t PARGOSS_SmartSearchRecordFilesEx(int32_t login, const char* param, int32_t length) {
  // The two zeros fill value slots that this search does not use; the request has the same layout
  // for every kind.
  return Searches().Start(login, PargossSearches::SMART_RECORD, param, length, 0, 0);
}
int32_t PARGOSS_SmartSearchNextRecordFileEx(int32_t search, char* buffer, int32_t size, int32_t* length) {
  // Passes the result on unchanged: 0 for a chunk, 1 for the gateway's last chunk, -1 for an
  // error. The buffer holds valid text with the 1 as well.
  return Searches().Next(search, PargossSearches::SMART_RECORD, buffer, size, length);
}
int32_t PARGOSS_CloseSmartSearchRecordEx(int32_t search) {
  return Searches().Close(search, PargossSearches::SMART_RECORD);
}

int32_t PARGOSS_FindRecordFilesByEvent(int32_t login, const char* param, int32_t length) {
  return Searches().Start(login, PargossSearches::EVENT_RECORD, param, length, 0, 0);
}
int32_t PARGOSS_FindNextRecordFilesByEvent(int32_t search, char* buffer, int32_t size, int32_t* length) {
  return Searches().Next(search, PargossSearches::EVENT_RECORD, buffer, size, length);
}
int32_t PARGOSS_CloseFindRecordByEvent(int32_t search) {
  return Searches().Close(search, PargossSearches::EVENT_RECORD);
}

// The chunk searches below report every chunk as 0: their callers end on
// the no-more-data error.
int32_t PARGOSS_SmartSearchPicture(int32_t login, const char* param, int32_t length, int32_t value1,
                                   int32_t value2) {
  return Searches().Start(login, PargossSearches::PICTURE, param, length, value1, value2);
}
int32_t PARGOSS_SmartSearchNextPicture(int32_t search, char* buffer, int32_t size, int32_t* length) {
  // Next's 1 for the last chunk becomes 0 here, so a caller sees just 0 or -1.
  return Searches().Next(search, PargossSearches::PICTURE, buffer, size, length) < 0 ? -1 : 0;
}
int32_t PARGOSS_CloseSmartSearchPicture(int32_t search) { return Searches().Close(search, PargossSearches::PICTURE); }

int32_t PARGOSS_FindTrafficData(int32_t login, const char* param, int32_t length) {
  return Searches().Start(login, PargossSearches::TRAFFIC_DATA, param, length, 0, 0);
}
int32_t PARGOSS_FindNextTrafficData(int32_t search, char* buffer, int32_t size, int32_t* length) {
  return Searches().Next(search, PargossSearches::TRAFFIC_DATA, buffer, size, length) < 0 ? -1 : 0;
}
int32_t PARGOSS_CloseFindTrafficData(int32_t search) {
  return Searches().Close(search, PargossSearches::TRAFFIC_DATA);
}

int32_t PARGOSS_FindTrafficFlow(int32_t login, const char* param, int32_t length) {
  return Searches().Start(login, PargossSearches::TRAFFIC_FLOW, param, length, 0, 0);
}
int32_t PARGOSS_FindNextTrafficFlow(int32_t search, char* buffer, int32_t size, int32_t* length) {
  return Searches().Next(search, PargossSearches::TRAFFIC_FLOW, buffer, size, length) < 0 ? -1 : 0;
}
int32_t PARGOSS_CloseFindTrafficFlow(int32_t search) {
  return Searches().Close(search, PargossSearches::TRAFFIC_FLOW);
}

// The result record is both input and output: its picture values are sent with the request, and
// its buffer receives the answer as text with a terminating zero.
int32_t PARGOSS_DetectImage(int32_t login, const PARGOSS_DETECT_PARAM* param, PARGOSS_DETECT_RESULT* result) {
  if (param == nullptr || param->paramXml == nullptr || result == nullptr || result->result == nullptr ||
      result->resultSize < 1 || result->resultLength == nullptr) {
    return BadArgument();
  }
  std::string body;
  // Each picture adds 8 bytes, and every entry of the array is sent, used or not, so the parameter
  // text starts at a fixed offset.
  for (const auto& picture : result->pictures) {
    pargoss_wire::PutInt(body, picture.value[0]);
    pargoss_wire::PutInt(body, picture.value[1]);
  }
  body += param->paramXml;
  std::string answer;
  if (PargossLibrary::Instance().Call(login, pargoss_wire::PGW_DETECT, body, &answer) != 0) return -1;
  // The zero counts towards the size: an answer of 99 bytes needs a buffer of 100. On this error
  // the buffer and the length stay as they were.
  if (answer.size() + 1 > static_cast<size_t>(result->resultSize)) {
    PargossLibrary::SetLastError(PARGOSS_ERR_BUFFER_SMALL);
    return -1;
  }
  std::memcpy(result->result, answer.data(), answer.size());
  result->result[answer.size()] = '\0';
  *result->resultLength = static_cast<int32_t>(answer.size());
  return 0;
}

int32_t PARGOSS_GetPictureByName(int32_t login, const char* param, int32_t length, char* buffer, int32_t size,
                                 int32_t* returned) {
  std::string text;
  // ParamText comes first because it also fills the text. A size of 0 is allowed, though only an
  // empty picture then fits.
  if (!ParamText(param, length, text) || buffer == nullptr || size < 0 || returned == nullptr) return BadArgument();
  std::string picture;
  if (PargossLibrary::Instance().Call(login, pargoss_wire::PGW_PICTURE, text, &picture) != 0) return -1;
  // The picture is raw bytes with no zero added, so a buffer of exactly its size is enough, unlike
  // the text answer above. The caller must go by the returned length.
  if (picture.size() > static_cast<size_t>(size)) {
    PargossLibrary::SetLastError(PARGOSS_ERR_BUFFER_SMALL);
    return -1;
  }
  std::memcpy(buffer, picture.data(), picture.size());
  *returned = static_cast<int32_t>(picture.size());
  return 0;
}

}  // extern "C"
