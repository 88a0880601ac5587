/*
 * Recognises stream heads by their leading bytes or an embedded mark and rewrites one tag in
 * place, without any shared state.
 */
#include "StreamHead.h"

#include <cstring>

namespace StreamHead {

bool HasQpar(const uint8_t* data, size_t length) {
  size_t end = 0;
  while (end < length && data[end] != 0) ++end;
  // Written as i + 4 <= end because end - 4 would wrap around for fewer than four bytes.
  for (size_t i = 0; i + 4 <= end; ++i)
    if (memcmp(data + i, "QPAR", 4) == 0) return true;
  return false;
}

bool IsHead(const uint8_t* p, size_t length, uint8_t payloadType) {
  // "IMVQ" and "4HSH" pass, "IMVH" does not; at least five bytes are needed.
  if (length > 4 && (p[0] == 'I' || p[0] == '4' || p[0] == '2') && (p[1] == 'M' || p[1] == 'H') &&
      ((p[2] == 'V' && p[3] == 'Q') || (p[2] == 'S' && p[3] == 'H')))
    return true;
  return payloadType == 40 && HasQpar(p, length);
}

bool RewriteGatewayTag(uint8_t* head, size_t length) {
  if (length < 10 || !HasQpar(head, length) || head[8] != 0xC4 || head[9] != 0x00) return false;
  head[8] = 0xC2;
  return true;
}

}  // namespace StreamHead
