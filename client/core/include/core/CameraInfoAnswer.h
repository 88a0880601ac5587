// Reading the platform's answer to a camera query ("CAMERA_INFO"): the
// camera's app code, decoder tag, coordinates, name, index code, recording
// place and device, and the privilege codes the user holds on it.
#pragma once

#include <string>

#include "core/TaskBeginInfo.h"

struct CAMERA_INFO_ANSWER {
  std::string privCodes;   // the camera's own privilege codes
  std::string deviceIdx;   // the device whose privileges are added
  bool indexCodeSeen = false;  // the answer named the camera's index code
};

// Fills the camera's fields from the answer. 1 when it is usable; 0 when the
// answer holds no record or names an empty app code, name or index code.
int ParseCameraInfoAnswer(const std::string& answer, TASK_BEGIN_INFO& camera, CAMERA_INFO_ANSWER& extra);

// The value of "privCodes" in a resource answer: a quoted text, a list in
// brackets (its quotes dropped) or a bare value; "" when there is none.
std::string ExtractPrivCodes(const std::string& answer);

// A coordinate as stored: a number written with an exponent in fixed
// notation with six decimals, anything else as it stands.
std::string NormaliseCoordinate(const std::string& value);
