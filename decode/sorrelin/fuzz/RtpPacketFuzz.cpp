// The RTP header parser on arbitrary datagrams: no read past the end.
#include <cstddef>
#include <cstdint>

#include "rtp/RTPPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto packet = RTPPacket::Parse(data, size);
  if (packet && packet->GetPayloadLength() > 0) {
    volatile uint8_t last = packet->GetPayloadData()[packet->GetPayloadLength() - 1];
    (void)last;
  }
  return 0;
}
