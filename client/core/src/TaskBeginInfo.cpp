#include "core/TaskBeginInfo.h"

#include <cstring>
#include <string>

#include "codepage/codepage.h"

namespace {

// A record read from a file may hold a text that fills its whole field
// without a terminating zero: read at most the field's width.
template <size_t N>
void CopyText(char (&dst)[N], const char (&src)[N]) {
  codepage::CopyField(dst, std::string(src, strnlen(src, N)));
}

}  // namespace

void TASK_BEGIN_INFO::CopyFrom(const TASK_BEGIN_INFO& other) {
  if (&other == this) return;
  valid = other.valid;
  CopyText(appCode, other.appCode);
  CopyText(decoderTag, other.decoderTag);
  CopyText(indexCode, other.indexCode);
  CopyText(cameraName, other.cameraName);
  CopyText(recordLocation, other.recordLocation);
  CopyText(recordPosition, other.recordPosition);
  CopyText(spareText1, other.spareText1);
  CopyText(spareText2, other.spareText2);
  CopyText(platformAddress, other.platformAddress);
  CopyText(latitude, other.latitude);
  CopyText(longitude, other.longitude);
  CopyText(ticket, other.ticket);
  CopyText(loginName, other.loginName);
  CopyText(loginPassword, other.loginPassword);
  gatewayFlag = other.gatewayFlag;
  platformPort = other.platformPort;
  httpsFlag = other.httpsFlag;
  entryNumber = other.entryNumber;
  impactFlag = other.impactFlag;
  gridTrackFlag = other.gridTrackFlag;
  CopyText(entryExtra, other.entryExtra);
  CopyText(entrySubCode, other.entrySubCode);
  videoParam = other.videoParam;
}
