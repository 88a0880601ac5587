// A stand-in for the worker's video-management plug-in, for the worker
// tests that run the worker from a program folder of their own with this
// module in the plug-in's place (libTarrowen.so there).
//
// Its record query reports one segment, from inside the query call. A play
// start from a time reports the segment that begins at that time later, from
// a thread of its own, as a plug-in does whose answers come on a stream or
// gateway library's thread after the call returned. That thread holds no
// lock of the object and nothing waits for it: a stop, a new query or the
// object's end goes through while the host is still inside the callback.
// The thread keeps its own copies of what it reports, so the object may go
// before it ends; the module stays loaded (-z nodelete) for the same reason.
#include <cstdint>
#include <new>
#include <thread>

#include "plugin/ClientPlugIn.h"
#include "winapi/exports.h"

namespace {

constexpr int64_t kSegmentSeconds = 60;

void ReportSegment(ClientPlugInMsgCallBack report, int user, int64_t begin) {
  PLAYBACK_SEGMENT_INFO segment;
  segment.recordType = 1;
  segment.location = 2;
  segment.begin = begin;
  segment.end = begin + kSegmentSeconds;
  report(PLUGIN_MSG_SEGMENT, 0, reinterpret_cast<const char*>(&segment), user);
}

class CLateSegmentPlugIn final : public CClient_Interface {
 public:
  int Fun_Reserved1() override { return PLUGIN_OK; }
  int Fun_Reserved2() override { return PLUGIN_OK; }
  void Fun_SetMsgCallBack(ClientPlugInMsgCallBack fn, int user) override {
    m_report = fn;
    m_user = user;
  }
  void Fun_SetDataCallBack(ClientPlugInDataCallBack, int) override {}
  void Fun_SetPlayTimeCallBack(ClientPlugInPlayTimeCallBack) override {}

  int Fun_PlayBack_StartQuery(PLAYBACK_CAMERA_INFO* info) override {
    if (info == nullptr) return PLUGIN_ERR_NULL_RECORD;
    if (m_report == nullptr) return PLUGIN_ERR_STATE;
    ReportSegment(m_report, m_user, info->beginTime);
    return PLUGIN_OK;
  }
  int Fun_PlayBack_StopQuery() override { return PLUGIN_OK; }
  int Fun_PlayBack_StartPlay(int time) override {
    if (m_report == nullptr) return PLUGIN_ERR_STATE;
    std::thread(ReportSegment, m_report, m_user, static_cast<int64_t>(time)).detach();
    return PLUGIN_OK;
  }
  int Fun_PlayBack_StopPlay() override { return PLUGIN_OK; }
  int Fun_PlayBack_SpeedCtrl(int) override { return PLUGIN_OK; }
  int Fun_PlayBack_PauseStream() override { return PLUGIN_OK; }
  int Fun_PlayBack_ResumeStream() override { return PLUGIN_OK; }
  int Fun_PlayBack_SeekByTime(int) override { return PLUGIN_OK; }
  int Fun_PlayReal_StartPlay(REALPLAY_CAMERA_INFO*) override { return PLUGIN_ERR_STATE; }
  int Fun_PlayReal_StopPlay() override { return PLUGIN_OK; }
  int Fun_3DZoom(ZOOM3D_RECT*) override { return PLUGIN_ERR_STATE; }
  int Fun_PtzCtrl(PTZ_CMD_INFO*) override { return PLUGIN_ERR_STATE; }
  int Fun_GetCruise(CRUISE_QUERY_PARAM*) override { return PLUGIN_ERR_STATE; }
  int Fun_SetCruise(CRUISE_PATH_INFO*) override { return PLUGIN_ERR_STATE; }
  int Fun_DecodeSnap(void*) override { return PLUGIN_ERR_STATE; }
  int Fun_Record(const char*) override { return PLUGIN_ERR_STATE; }
  void Fun_SetDebugWnd(HWND) override {}

 private:
  ClientPlugInMsgCallBack m_report = nullptr;
  int m_user = 0;
};

}  // namespace

KAVREL_API void FreeClientPlugInInstance(CClient_Interface* obj) { delete obj; }
KAVREL_API int FreePlugin() { return 0; }
KAVREL_API CClient_Interface* GetClientPlugInInstance(int) { return new (std::nothrow) CLateSegmentPlugIn(); }
// Zero: the video-management plug-in's success.
KAVREL_API int InitPlugin() { return 0; }

KAVREL_ORDINAL_TABLE(
    KAVREL_ORDINAL(PLUGIN_ORDINAL_FREE_INSTANCE, FreeClientPlugInInstance),
    KAVREL_ORDINAL(PLUGIN_ORDINAL_FREE_PLUGIN, FreePlugin),
    KAVREL_ORDINAL(PLUGIN_ORDINAL_GET_INSTANCE, GetClientPlugInInstance),
    KAVREL_ORDINAL(PLUGIN_ORDINAL_INIT_PLUGIN, InitPlugin))
