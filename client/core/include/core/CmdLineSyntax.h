// The syntax every launch parser shares: items "key:value" separated by
// ";", camera lists separated by ",", and the camera-entry forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LaunchCameraInfo.h"
#include "core/LaunchRequestInfo.h"

// One item of a launch request: the key in lower case, the value as given.
struct LAUNCH_ITEM {
  std::string key;
  std::string value;
};

// Splits an item at its first ':', removes every '"' from both halves and
// trims white space. 1 when the item holds a ':'; else 0, key and value empty.
int SplitKeyValue(const std::string& item, std::string& key, std::string& value);
// Appends the pieces of text between separators, in order. Empty pieces are
// kept, except an empty last piece.
void SplitText(const std::string& text, char separator, std::vector<std::string>& list);
bool IsCStringEqual(const std::string& text, const char* other);
// Numbers as atoi reads them: leading blanks, a sign, digits; 0 without
// digits. Values beyond 32 bits saturate.
int32_t LaunchAtoi(const std::string& text);
std::string ToLowerAscii(std::string text);

// The items of a request body that have a key, in order.
std::vector<LAUNCH_ITEM> ReadLaunchItems(const std::string& body);

// How a parser reads one camera entry.
enum class CameraEntrySyntax {
  Whole,           // the entry is the index code
  PlaybackRange,   // code, or code_begin_end
  Full,            // '@' extra text, then the '_' and '/' forms by request type
};

// Applies one entry to the working camera; fields the entry does not set
// keep the values of the entry before it.
void ApplyCameraEntry(const std::string& entry, int32_t requestType, CameraEntrySyntax syntax,
                      LAUNCH_CAMERA_INFO& work);
// Turns each entry of the camera list into the working camera and appends a
// copy to the request; grid-track requests number the cells 0, 1, 2 ...
// The one-shot "@" text goes with its own entry only.
void AppendCameraEntries(const std::string& cameraList, CameraEntrySyntax syntax, LAUNCH_CAMERA_INFO& work,
                         LAUNCH_REQUEST_INFO& request);
