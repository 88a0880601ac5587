// Filling the camera blocks of the start records from a camera record. Every
// text goes in cut at its field's width and zero-terminated.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/PlaybackStartInfo.h"
#include "protocol/RealPlayStartInfo.h"
#include "core/TaskBeginInfo.h"

// 1 when the record is valid and names its decoder tag, camera index code
// and platform address, else 0.
int IsPlayInfoComplete(const TASK_BEGIN_INFO& camera);

// Decoder tag, index code and the video window; the one-shot extra text
// when the record holds one, which is then cleared in the record.
void FillRealPlayCamera(REALPLAY_CAMERA_INFO& out, TASK_BEGIN_INFO& camera, HWND videoWnd);
// Record location, decoder tag, index code, the span (low 32 bits of the
// times), the render window and the one-shot extra text as above.
void FillPlaybackCamera(PLAYBACK_CAMERA_INFO& out, TASK_BEGIN_INFO& camera, HWND renderWnd, int64_t begin,
                        int64_t end);

// The stream service of a camera: address, domain code, port and the flag
// that says the port came from the service's "https" extension.
struct STREAM_SERVICE_INFO {
  std::string address;
  std::string domainCode;
  int32_t port = 0;
  int32_t httpsFlag = 0;
};
// The gateway tag takes the platform address and port of the camera record
// and no domain code.
STREAM_SERVICE_INFO GatewayStreamService(const TASK_BEGIN_INFO& camera);
// A "vms" service's port: the number in its "https" extension, or its HTTP
// port (flag 0) when that number is -1.
void ChooseVmsPort(int32_t httpsExtension, int32_t httpPort, int32_t& port, int32_t& httpsFlag);
void SetStreamService(REALPLAY_CAMERA_INFO& out, const STREAM_SERVICE_INFO& service);
void SetStreamService(PLAYBACK_CAMERA_INFO& out, const STREAM_SERVICE_INFO& service);
