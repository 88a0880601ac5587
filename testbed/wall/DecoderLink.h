// The wall server's side of a decoder: it logs in with the decoder record's
// user and password, tells one of its channels to show a stream (or to
// stop) and logs out, over the decoder's SDK protocol.
#pragma once

#include <string>

#include "tvwall.pb.h"

namespace testbed {

class DecoderLink {
 public:
  // Empty when the decoder did it, else why not. An empty url stops the channel.
  static std::string Show(const vms::DecoderInfo& decoder, int channel, const std::string& url);
};

}  // namespace testbed
