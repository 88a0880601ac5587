// Video effects of one camera: the tail of its camera record and the body of
// the video-parameter worker command, 72 bytes.
#pragma once

#include <cstdint>

struct VIDEO_PARAM_INFO {
  int32_t effectMask;
  int32_t brightness;
  int32_t contrast;
  int32_t saturation;
  int32_t toneScale;
  int32_t toneGain;
  int32_t toneGainOffset;
  int32_t toneColour;
  int32_t dehazeLevel;
  int32_t dehazeTransmission;
  int32_t dehazeBrightness;
  int32_t denoiseLevel;
  int32_t sharpenAmount;
  int32_t sharpenRadius;
  int32_t sharpenThreshold;
  int32_t deblockLevel;
  int32_t lensWarp;
  int32_t lensZoom;

  VIDEO_PARAM_INFO() { SetDefault(); }
  void SetDefault() {
    effectMask = 1;
    brightness = contrast = saturation = 0;
    toneScale = 50;
    toneGain = toneGainOffset = toneColour = 0;
    dehazeLevel = dehazeTransmission = dehazeBrightness = 128;
    denoiseLevel = 128;
    sharpenAmount = 128;
    sharpenRadius = 8;
    sharpenThreshold = 128;
    deblockLevel = 50;
    lensWarp = lensZoom = 0;
  }
};
static_assert(sizeof(VIDEO_PARAM_INFO) == 72);
