// The exported calls: a table of ports.
#include <array>
#include <memory>
#include <mutex>

#include "FfmpegLog.h"
#include "GorsuthPort.h"
#include "gorsuth/gorsuth.h"

namespace {

// Each port is held by shared_ptr, so a call still running on a port keeps the object alive when
// another thread empties its slot. The mutex guards the slots only, not the ports behind them.
struct Ports {
  std::mutex mutex;
  std::array<std::shared_ptr<GorsuthPort>, DB33_TUVESK_MAX_PORTS> ports;
};

// A local static is built on first use, once even when several threads arrive together, so calls
// made during the start of the process find a ready table.
Ports& Table() {
  static Ports table;
  return table;
}

// Returns a copy of the pointer, null for a number out of range or an empty slot. The lock ends
// with the lookup, so a long call on one port, such as a stop that joins its thread, does not hold
// up calls on the others.
std::shared_ptr<GorsuthPort> Find(int32_t port) {
  if (port < 0 || port >= DB33_TUVESK_MAX_PORTS) return nullptr;
  std::lock_guard<std::mutex> lock(Table().mutex);
  return Table().ports[port];
}

// Runs call on the port: 0 for an unknown port, else 1 or 0 by its result.
template <class Call>
int32_t On(int32_t port, Call call) {
  // This reference lasts until call has returned, so the port cannot be destroyed in the middle of
  // it.
  auto p = Find(port);
  return p != nullptr && call(*p) ? 1 : 0;
}

}  // namespace

extern "C" {

// Hands out the lowest free slot: with 0 and 1 taken and 2 free, the caller gets 2. Search and
// filling happen under one lock, so two threads cannot be given the same number. When all slots
// are taken the result is 0 and the caller's variable is left as it was.
int32_t DB33_Tuvesk_GetPort(int32_t* port) {
  if (port == nullptr) return 0;
  // Routed before the first port exists, so FFmpeg messages caused by a port already go to the
  // process log.
  RouteFfmpegLog();
  std::lock_guard<std::mutex> lock(Table().mutex);
  for (int32_t i = 0; i < DB33_TUVESK_MAX_PORTS; ++i) {
    if (Table().ports[i] == nullptr) {
      Table().ports[i] = std::make_shared<GorsuthPort>(i);
      *port = i;
      return 1;
    }
  }
  return 0;
}

int32_t DB33_Tuvesk_FreePort(int32_t port) {
  // Declared outside the locked block so that the port is destroyed after the table's mutex is
  // released. The destructor joins the decoding thread; under the lock, a callback on that thread
  // calling into this library would wait in Find for the mutex while the join waited for the
  // callback.
  std::shared_ptr<GorsuthPort> freed;
  if (port < 0 || port >= DB33_TUVESK_MAX_PORTS) return 0;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    // The swap leaves the slot null, free for GetPort at once. A second free of the same number
    // finds null and returns 0.
    freed.swap(Table().ports[port]);
  }
  return freed != nullptr ? 1 : 0;  // the port stops as the last reference goes
}

int32_t DB33_Tuvesk_GetLastError(int32_t port) {
  auto p = Find(port);
  // An unknown port has no error number of its own, so the answer is the one for a bad port.
  return p != nullptr ? p->LastError() : DB33_TUVESK_ERR_PARAM;
}

int32_t DB33_Tuvesk_SetStreamOpenMode(int32_t port, int32_t mode) {
  return On(port, [&](GorsuthPort& p) { return p.SetOpenMode(mode); });
}

int32_t DB33_Tuvesk_OpenStream(int32_t port, const uint8_t* head, uint32_t headSize, uint32_t bufferSize) {
  return On(port, [&](GorsuthPort& p) { return p.OpenStream(head, headSize, bufferSize); });
}

int32_t DB33_Tuvesk_InputData(int32_t port, const uint8_t* data, uint32_t length) {
  return On(port, [&](GorsuthPort& p) { return p.Input(data, length); });
}

int32_t DB33_Tuvesk_CloseStream(int32_t port) {
  return On(port, [](GorsuthPort& p) { return p.CloseStream(); });
}

int32_t DB33_Tuvesk_ResetSourceBuffer(int32_t port) {
  return On(port, [](GorsuthPort& p) { return p.ResetBuffer(); });
}

// Only the port number is checked; the setting is not stored.
int32_t DB33_Tuvesk_CheckDiscontinuousFrameNum(int32_t port, int32_t) {
  return On(port, [](GorsuthPort&) { return true; });
}

int32_t DB33_Tuvesk_SetDisplayBuf(int32_t port, uint32_t) {
  return On(port, [](GorsuthPort&) { return true; });
}

int32_t DB33_Tuvesk_SetFileRefCallBack(int32_t port, DB33_FILE_REF_CALLBACK callback, void* user) {
  return On(port, [&](GorsuthPort& p) {
    p.SetFileRefCallback(callback, user);
    return true;
  });
}

int32_t DB33_Tuvesk_OpenFile(int32_t port, const char* fileName) {
  return On(port, [&](GorsuthPort& p) { return p.OpenFile(fileName); });
}

int32_t DB33_Tuvesk_CloseFile(int32_t port) {
  return On(port, [](GorsuthPort& p) { return p.CloseFile(); });
}

uint32_t DB33_Tuvesk_GetFileTime(int32_t port) {
  auto p = Find(port);
  // 0 stands for an unknown port as well as for a file shorter than a second.
  return p != nullptr ? p->FileSeconds() : 0;
}

uint32_t DB33_Tuvesk_GetPlayedTime(int32_t port) {
  auto p = Find(port);
  return p != nullptr ? p->PlayedSeconds() : 0;
}

int32_t DB33_Tuvesk_SetPlayedTimeEx(int32_t port, uint32_t milliseconds) {
  return On(port, [&](GorsuthPort& p) { return p.SetPlayedMs(milliseconds); });
}

int32_t DB33_Tuvesk_Play(int32_t port, DB33_HWND window) {
  return On(port, [&](GorsuthPort& p) { return p.Play(window); });
}

int32_t DB33_Tuvesk_Stop(int32_t port) {
  return On(port, [](GorsuthPort& p) {
    // Stop has no result, so the call gives 1 for a port that exists, whether or not it was
    // playing.
    p.Stop();
    return true;
  });
}

int32_t DB33_Tuvesk_RefreshPlay(int32_t port) {
  return On(port, [](GorsuthPort& p) { return p.Refresh(); });
}

int32_t DB33_Tuvesk_SetShownPart(int32_t port, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // The braces fill ShownPart by position, so its fields must stay in the order left, top, right,
  // bottom. The range is checked by the port.
  return On(port, [&](GorsuthPort& p) { return p.SetShownPart(ShownPart{left, top, right, bottom}); });
}

int32_t DB33_Tuvesk_Fast(int32_t port) {
  return On(port, [](GorsuthPort& p) { return p.ChangeSpeed(true); });
}

int32_t DB33_Tuvesk_Slow(int32_t port) {
  return On(port, [](GorsuthPort& p) { return p.ChangeSpeed(false); });
}

int32_t DB33_Tuvesk_ReversePlay(int32_t port) {
  return On(port, [](GorsuthPort& p) { return p.Reverse(); });
}

int32_t DB33_Tuvesk_StepFrame(int32_t port, int32_t forward) {
  // Any nonzero value counts as forward.
  return On(port, [&](GorsuthPort& p) { return p.StepFrame(forward != 0); });
}

int32_t DB33_Tuvesk_SetDelayLimit(int32_t port, uint32_t milliseconds) {
  return On(port, [&](GorsuthPort& p) {
    p.SetDelayLimit(milliseconds);
    return true;
  });
}

int32_t DB33_Tuvesk_SetDropCallBack(int32_t port, DB33_DROP_CALLBACK callback, void* user) {
  return On(port, [&](GorsuthPort& p) {
    p.SetDropCallback(callback, user);
    return true;
  });
}

int32_t DB33_Tuvesk_SetDecodeFrameType(int32_t port, int32_t keyFramesOnly) {
  return On(port, [&](GorsuthPort& p) {
    p.SetKeyFramesOnly(keyFramesOnly != 0);
    return true;
  });
}

int32_t DB33_Tuvesk_Pause(int32_t port, int32_t pause) {
  return On(port, [&](GorsuthPort& p) { return p.Pause(pause != 0); });
}

// The two reserved arguments are unnamed and ignored; only the callback and its user pointer reach
// the port.
int32_t DB33_Tuvesk_SetDecCallBackExMend(int32_t port, DB33_DECODE_CALLBACK callback, char*, int32_t, void* user) {
  return On(port, [&](GorsuthPort& p) {
    p.SetDecodeCallback(callback, user);
    return true;
  });
}

int32_t DB33_Tuvesk_SetDecPlanesCallBack(int32_t port, DB33_PLANES_CALLBACK callback, void* user) {
  return On(port, [&](GorsuthPort& p) {
    p.SetPlanesCallback(callback, user);
    return true;
  });
}

int32_t DB33_Tuvesk_SetDecBandCallBack(int32_t port, DB33_BAND_CALLBACK callback, void* user) {
  return On(port, [&](GorsuthPort& p) {
    p.SetBandCallback(callback, user);
    return true;
  });
}

int32_t DB33_Tuvesk_PlaySound(int32_t port) {
  return On(port, [](GorsuthPort&) { return true; });
}

// Takes no port, so it has nothing to look up and cannot fail.
int32_t DB33_Tuvesk_StopSound(void) { return 1; }

int32_t DB33_Tuvesk_SetVolume(int32_t port, uint16_t) {
  return On(port, [](GorsuthPort&) { return true; });
}

int32_t DB33_Tuvesk_GetPictureSize(int32_t port, int32_t* width, int32_t* height) {
  return On(port, [&](GorsuthPort& p) { return p.PictureSize(width, height); });
}

int32_t DB33_Tuvesk_GetBMP(int32_t port, uint8_t* buffer, uint32_t size, uint32_t* length) {
  // BMP and JPEG share one path in the port; the first argument chooses the encoder, true for BMP.
  return On(port, [&](GorsuthPort& p) { return p.Picture(true, buffer, size, length); });
}

int32_t DB33_Tuvesk_GetJPEG(int32_t port, uint8_t* buffer, uint32_t size, uint32_t* length) {
  return On(port, [&](GorsuthPort& p) { return p.Picture(false, buffer, size, length); });
}

int32_t DB33_Tuvesk_GetSpecialData(int32_t port) {
  auto p = Find(port);
  return p != nullptr ? p->Decoded() : 0;
}

int32_t DB33_Tuvesk_StartClip(int32_t port, const char* fileName) {
  return On(port, [&](GorsuthPort& p) { return p.StartClip(fileName); });
}

int32_t DB33_Tuvesk_StopClip(int32_t port) {
  return On(port, [](GorsuthPort& p) { return p.StopClip(); });
}

}  // extern "C"
