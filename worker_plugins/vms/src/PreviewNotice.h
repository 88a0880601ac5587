// The preview notice to the access gateway: a 512-byte frame with the magic
// "QVP$", the length and sequence number big-endian, and an XML body from
// byte 16. The body declares UTF-8, so its texts are converted from GBK on
// the way out and back on the way in.
#pragma once

#include <cstdint>
#include <string>

namespace PreviewNotice {

constexpr int kFrameSize = 512;
constexpr int kHeadSize = 16;

// The XML of a notice; deviceIndexCode is GBK.
std::string BuildXml(const std::string& deviceIndexCode, uint32_t sequence, int isEnable);
// The 512-byte frame, or an empty text when the XML does not fit.
std::string BuildFrame(const std::string& xml, uint32_t sequence);
// Reads an answer of `received` bytes: 0 for status 200, 13108 for 201, any
// other status as it is, -7 without the magic, 13109 without a status. The
// length field is trusted only as far as the bytes received; xmlOut gets the
// body (GBK) for the log.
int ReadAnswer(const char* answer, int received, std::string& xmlOut);

}  // namespace PreviewNotice
