/*
 * Fills the live and playback command structures from a camera record and a stream service. The
 * camera fill functions copy the identifying texts and window, and SetStreamService adds address,
 * port, domain and HTTPS flag. Filling also changes the record: its entryExtra is handed over once
 * and then cleared, so a second command built from the same record does not carry it.
 */
#include "core/PlayCmdBuilder.h"

#include <cstring>

#include "codepage/codepage.h"

using codepage::CopyField;

int IsPlayInfoComplete(const TASK_BEGIN_INFO& camera) {
  return camera.valid != 0 && camera.decoderTag[0] != '\0' && camera.indexCode[0] != '\0' &&
                 camera.platformAddress[0] != '\0'
             ? 1
             : 0;
}

namespace {

// The record's field is read within its own width only.
template <size_t N, size_t M>
void CopyRecordText(char (&dst)[N], const char (&src)[M]) {
  // The extra byte guarantees a terminator even when the field is full: four characters in a
  // 4-byte field become a 5-byte string.
  char bounded[M + 1] = {};
  for (size_t i = 0; i < M && src[i] != '\0'; ++i) bounded[i] = src[i];
  CopyField(dst, bounded);
}

template <size_t N>
void TakeEntryExtra(char (&dst)[N], TASK_BEGIN_INFO& camera) {
  // With nothing to hand over, the destination keeps what it held.
  if (camera.entryExtra[0] == '\0') return;
  CopyRecordText(dst, camera.entryExtra);
  camera.entryExtra[0] = '\0';
}

}  // namespace

void FillRealPlayCamera(REALPLAY_CAMERA_INFO& out, TASK_BEGIN_INFO& camera, HWND videoWnd) {
  out.videoWnd = videoWnd;
  CopyRecordText(out.decoderTag, camera.decoderTag);
  CopyRecordText(out.indexCode, camera.indexCode);
  TakeEntryExtra(out.entryExtra, camera);
}

void FillPlaybackCamera(PLAYBACK_CAMERA_INFO& out, TASK_BEGIN_INFO& camera, HWND renderWnd, int64_t begin,
                        int64_t end) {
  out.beginTime = static_cast<int32_t>(begin);
  out.endTime = static_cast<int32_t>(end);
  CopyRecordText(out.recordLocation, camera.recordLocation);
  out.value40 = 23;
  out.value44 = 0;
  out.renderWnd = renderWnd;
  CopyRecordText(out.decoderTag, camera.decoderTag);
  CopyRecordText(out.indexCode, camera.indexCode);
  TakeEntryExtra(out.entryExtra, camera);
}

// Sets the address and port only; the other members keep their defaults.
STREAM_SERVICE_INFO GatewayStreamService(const TASK_BEGIN_INFO& camera) {
  STREAM_SERVICE_INFO service;
  service.address.assign(camera.platformAddress, strnlen(camera.platformAddress, sizeof camera.platformAddress));
  service.port = camera.platformPort;
  return service;
}

// An extension of -1 means no HTTPS port: (-1, 80) gives port 80 with flag 0, (443, 80) gives 443
// with flag 1.
void ChooseVmsPort(int32_t httpsExtension, int32_t httpPort, int32_t& port, int32_t& httpsFlag) {
  if (httpsExtension == -1) {
    port = httpPort;
    httpsFlag = 0;
  } else {
    port = httpsExtension;
    httpsFlag = 1;
  }
}

namespace {

template <typename Camera>
void SetService(Camera& out, const STREAM_SERVICE_INFO& service) {
  CopyField(out.serviceAddress, service.address);
  CopyField(out.domainCode, service.domainCode);
  out.servicePort = service.port;
  out.httpsFlag = service.httpsFlag;
}

}  // namespace

void SetStreamService(REALPLAY_CAMERA_INFO& out, const STREAM_SERVICE_INFO& service) { SetService(out, service); }
void SetStreamService(PLAYBACK_CAMERA_INFO& out, const STREAM_SERVICE_INFO& service) { SetService(out, service); }
