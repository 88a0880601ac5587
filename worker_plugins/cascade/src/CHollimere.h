// The cascade plug-in's object, one per play window: the record query,
// playback and download of a camera behind a cascade gateway, its live view
// with PTZ and 3D zoom, and the companion tools' tasks.
//
// Locks: the query lock guards the query and its found segments, the stream
// lock the running stream; where both are taken the query lock comes first.
// A query's task thread (the playback start or a tool) belongs to the object
// and is joined before the query ends or the object goes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "plugin/ClientPlugIn.h"
#include "winapi/wintypes.h"

class CHollimere : public CClient_Interface {
 public:
  CHollimere();
  ~CHollimere() override;

  int Fun_Reserved1() override { return 0; }
  int Fun_Reserved2() override { return 0; }
  void Fun_SetMsgCallBack(ClientPlugInMsgCallBack fn, int user) override;
  void Fun_SetDataCallBack(ClientPlugInDataCallBack fn, int user) override;
  void Fun_SetPlayTimeCallBack(ClientPlugInPlayTimeCallBack fn) override;
  int Fun_PlayBack_StartQuery(PLAYBACK_CAMERA_INFO* info) override;
  int Fun_PlayBack_StopQuery() override;
  int Fun_PlayBack_StartPlay(int time) override;
  int Fun_PlayBack_StopPlay() override;
  int Fun_PlayBack_SpeedCtrl(int speed) override;
  int Fun_PlayBack_PauseStream() override;
  int Fun_PlayBack_ResumeStream() override;
  int Fun_PlayBack_SeekByTime(int time) override;
  int Fun_PlayReal_StartPlay(REALPLAY_CAMERA_INFO* info) override;
  int Fun_PlayReal_StopPlay() override;
  int Fun_3DZoom(ZOOM3D_RECT* rect) override;
  int Fun_PtzCtrl(PTZ_CMD_INFO* cmd) override;
  int Fun_GetCruise(CRUISE_QUERY_PARAM* query) override;
  int Fun_SetCruise(CRUISE_PATH_INFO* path) override;
  int Fun_DecodeSnap(void* request) override;
  int Fun_Record(const char* file) override;
  void Fun_SetDebugWnd(HWND wnd) override;

  // Gateway messages, on a library thread: answers of the record query
  // (type 2) while the query is live; kinds 7 and 27 go to the host while
  // the object lives.
  void OnGatewayMessage(int handle, int type, int code, const char* text);
  // Stream blocks of the library, on its thread.
  void OnStream(int handle, int type, const void* data, int length);
  // The PTZ result's command: continuous moves that end are reported negated.
  static int ReportedCommand(int command, int action);
  // The gateway's speed text of a speed index; "1" for any other index.
  static const char* GetSpeedText(int index);
  // The media bytes of [from, to] by the share of the found span; 0 when the
  // found span is empty.
  static int EstimateMediaDataLen(const std::vector<PLAYBACK_SEGMENT_INFO>& segments, int64_t foundBegin,
                                  int64_t foundEnd, int64_t from, int64_t to);

 private:
  // What the query found, taken under the query lock for the stream
  // operations.
  struct Found {
    int login = -1;
    bool done = false;
    bool byFile = false;
    int64_t queryBegin = 0;
    int64_t queryEnd = 0;
    int64_t begin = 0;
    int64_t end = 0;
    std::vector<PLAYBACK_SEGMENT_INFO> segments;
    PLAYBACK_CAMERA_INFO request;
  };

  // Query (CHollimereQuery.cpp).
  int QueryRecord(const PLAYBACK_CAMERA_INFO& request);
  void ParseQueryResult(int handle, int code, const char* text);
  void FinishQueryLocked();
  void StartPlayBackThread();
  void StopTask();
  Found Snapshot();

  // Playback (CHollimerePlayBack.cpp), under the stream lock.
  int AutoStartPlayBack(const Found& found);
  int TryStartDownload(const Found& found);
  int PlayByTime(const Found& found, int64_t t, int64_t& used);
  int PlayByFile(const Found& found, int64_t t);
  int SendPlayRequestToWembar(const Found& found, int64_t begin, int64_t end, const char* fileName);
  int SeekByTime(int64_t t);
  int Control(const char* command, const char* speed, const char* seekTime);
  void StopRunningLocked();
  void StopStreamLocked();

  // Tools (CHollimereTools.cpp), on the task thread.
  int TryDownloadByTool(const Found& found);
  int TryAnalyzeByIVA(const Found& found);

  void SendMsg(int msg, int param, const void* data);
  void SendDebug(int level, int code, const std::string& text, const std::string& detail = std::string());
  std::string Camera() const;  // the query's camera, under either lock

  const int m_handle;  // the object's number in the callback table
  std::atomic<HWND> m_debugWnd{0};
  std::recursive_mutex m_streamLock;
  std::recursive_mutex m_queryLock;
  std::mutex m_callbackLock;
  ClientPlugInMsgCallBack m_msgCallback = nullptr;
  int m_msgUser = 0;
  ClientPlugInDataCallBack m_dataCallback = nullptr;
  int m_dataUser = 0;
  ClientPlugInPlayTimeCallBack m_playTimeCallback = nullptr;

  // Under the stream lock.
  int m_login = -1;
  std::atomic<int> m_stream{-1};
  bool m_live = false;  // the running stream is a live one
  int m_localPort = -1;
  int m_speedIndex = 3;
  int64_t m_streamBegin = 0;
  std::string m_playCamera;  // of the running playback
  PLAYBACK_SEGMENT_INFO m_currentSegment;
  REALPLAY_CAMERA_INFO m_liveRequest;

  // Under the query lock.
  int m_queryLogin = -1;
  PLAYBACK_CAMERA_INFO m_request;
  bool m_byFile = false;
  // The query's state; whether an answer arrived is kept below, where slot
  // 6 waits for it.
  struct HISTORY_QUERY_STATE {
    bool done = false;  // the final answer was handled
    int64_t queryBegin = 0;
    int64_t queryEnd = 0;
    int64_t foundBegin = 0;  // 0: none yet
    int64_t foundEnd = 0;
    int location = -1;  // copied into every segment
    int lastCode = 0;   // of the last answer handled
  };
  HISTORY_QUERY_STATE m_state;
  std::set<int> m_openQueries;  // locations whose final answer is still to come
  std::vector<PLAYBACK_SEGMENT_INFO> m_segments;

  // Slot 6 waits for the first answer without the query lock's help.
  std::mutex m_arrivedLock;
  std::condition_variable m_arrivedChanged;
  bool m_answerArrived = false;

  std::mutex m_taskLock;  // the task thread and its stop
  std::condition_variable m_taskWake;
  bool m_taskStop = false;
  bool m_allFinal = false;  // every location gave its final answer
  std::thread m_task;
};
