// The pixels behind a DC, for a video decoder that scales its pictures
// straight into a window (no bitmap of its own, no blit).
#pragma once

#include <cstdint>

#include "winapi/gdi.h"

namespace winapi {

// The pixels of `area` (the DC's coordinates): `bits` points at the area's
// top-left pixel, 32 bits a pixel in the order blue, green, red, unused,
// `stride` bytes a row; valid until the DC is released. Only when all of the
// area may be drawn (nothing of it is clipped away or covered by a child or
// a sibling): otherwise false, and the caller draws through StretchDIBits.
// EndDcPixels marks the area as drawn.
bool BeginDcPixels(HDC hdc, const RECT& area, uint8_t** bits, int* stride);
void EndDcPixels(HDC hdc, const RECT& area);

}  // namespace winapi
