// One playback cell of the worker: its plug-in object, which queries the
// camera's recordings and plays them by time, the decoder that draws into
// the cell's video window, and the thread its plug-in calls run on. The
// plug-in's callbacks find the cell by number (their user value).
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CCellThread.h"
#include "CCellVideo.h"
#include "CLocalFilePlayer.h"
#include "CPluginSet.h"
#include "protocol/LocalFilePlayInfo.h"
#include "protocol/PlaybackStartInfo.h"
#include "protocol/WorkResultInfo.h"
#include "plugin/ClientPlugIn.h"

class CPlaybackCell {
 public:
  CPlaybackCell(int key, CPluginSet& plugins);
  // Stops the cell and ends its thread.
  ~CPlaybackCell();
  CPlaybackCell(const CPlaybackCell&) = delete;
  CPlaybackCell& operator=(const CPlaybackCell&) = delete;

  // Runs fn(cell) on the cell's thread, after what was posted before.
  void Post(std::function<void(CPlaybackCell&)> fn);

  // The operations below run on the cell's thread.
  void Start(const PLAYBACK_START_INFO& info, HWND debugWnd);
  // Plays a local record file instead (command 10); seek mode 0, pause,
  // speed and stop then act on the file.
  void PlayFile(const LOCAL_FILE_PLAY_INFO& info);
  // Plays again from a time of the recordings already found (command 2).
  void PlayFrom(int time);
  // To an absolute time (mode 2) or back by seconds from the time shown (mode 1).
  void Seek(int value, int mode);
  // forget: the query goes with the stream, and the cell is left.
  void Stop(bool forget);
  void Pause(bool pause);
  // Synchronous playback: a cell ahead of the others waits (paused) until
  // the group lets it go on; a pause the user asked for is left alone.
  void HoldForSync(bool hold);
  void Speed(int index);
  // One picture on while the user paused the stream: the next of the
  // pictures kept since the pause (Pause), and when few are left the
  // recording is asked for again from the picture after the last one kept
  // (FetchAhead); one back: the picture drawn
  // before (a second of them is kept), and before those the recording is
  // asked for again from a second or two earlier and played up to the
  // picture shown (RewindFromServer). A local file steps either way.
  void FrameStep(bool forward);
  void SetDebugWnd(HWND wnd);

  // A record of the client's digital zoom for the recording drawn (at
  // once) and the local file (on the cell's thread); called on any thread.
  void DigitalZoom(const DIGITAL_ZOOM_PARAM& record) {
    m_video.DigitalZoom(record);
    Post([record](CPlaybackCell& cell) { cell.m_file.DigitalZoom(record); });
  }
  // The picture decoded last, at its real size, as a JPEG or BMP file: of
  // the local file when one plays, else of the recording.
  bool Capture(const std::string& path, bool bmp, int& width, int& height);
  // A clip of what the cell plays, from the key frame before the picture
  // shown on, not re-encoded; reported with `file` to resultWnd when it
  // ends: by EndClip, a stop or a new start of the cell, or once it holds
  // about maxBytes (0: no limit). False when nothing plays.
  bool StartClip(const std::string& path, int64_t maxBytes, int32_t begin, const SNAP_FILE_INFO& file,
                 HWND resultWnd);
  void EndClip();

  int Key() const { return m_key; }
  // The camera of the recording or local file played.
  const std::string& IndexCode() const { return m_indexCode; }

 private:
  // What a plug-in call reported, kept until the call has returned: the
  // client is told the query's result before its segments.
  struct Reports {
    bool final = false;  // the plug-in's final answer (1001 with 1) came
    bool playStarted = false;
    int playResult = 0;
    int playStart = 0;
    std::vector<RECORD_SEGMENT_INFO> segments;
  };

  void Release();
  void EndDrawing();
  // The plug-in's messages, on whichever thread sent them.
  void OnMessage(int msg, int param, const char* data);
  void OnStamp(int stampMs);
  // The first picture and every new picture size.
  void OnPictureSize(int width, int height);
  // A picture was kept while paused: enough of them pause the stream.
  void OnKept(size_t kept);
  // The play start's result to the client, and the time the pictures count from.
  void ReportPlayStart(int result, int start);
  void SetPlayTime(int time);
  // A step back before the pictures kept: the recording again from the
  // whole second at least a second before the picture shown (not before the
  // recording's start), its pictures gathered up to that picture. False
  // when the picture shown has no time to go back from.
  bool RewindFromServer();
  // The rewind drew its picture or found none: the steps asked for meanwhile.
  void OnRewound();
  void OnRewindLate(int rewind);
  // Few pictures left for steps on: the recording again from the whole
  // second at or before the picture after the last one kept, its pictures
  // up to that one dropped. A stream paused at the server resumes where the
  // stream client reckons it was paused, not at that picture.
  // resume: the recording plays on from the picture after the one shown.
  void FetchAhead(bool resume = false);
  void OnAheadLate(int fetch);
  // A resume's fetch ahead reached the picture after the one shown: the
  // speed asked for is set again.
  void OnResumed();
  // Calls late(rewind) on the cell's thread once the stream asked for again
  // had its time to come back.
  void CheckLater(int rewind, void (CPlaybackCell::*late)(int));
  // Starts the recording again from `from` without telling the client (the
  // cell stays paused): the plug-in's result, and in `start` the time it
  // started from.
  int RestartQuietly(int from, int& start);
  void CancelRewind();
  // awaitFinal: a query whose answers come after slot 6 (the cascade
  // plug-in's) is reported at its final answer; `awaiting` tells that it
  // still comes, `finalCame` that it came before the plug-in's start returned.
  int QueryOn(CPluginHost& host, PLAYBACK_CAMERA_INFO& camera, HWND debugWnd, bool awaitFinal, bool& awaiting,
              bool& finalCame);
  void SendReports(int queryResult);
  void SendFinalReports(int query);
  void WatchFinalAnswer();
  void OnFinalAnswerLate(int query);
  void OnMessageLocked(int msg, int param, const char* data, std::optional<RECORD_SEGMENT_INFO>& send);
  // startComes: the plug-in's playback start is still to come.
  void Deliver(int queryResult, const Reports& reports, bool startComes);

  static void MsgCallBack(int msg, int param, const char* data, int user);
  static void DataCallBack(int type, const void* data, int len, int user);

  std::atomic<int> m_key;
  CPluginSet& m_plugins;
  const int m_handle;
  HWND m_resultWnd = 0;
  HWND m_videoWnd = 0;
  bool m_drawing = false;
  CPluginHost* m_host = nullptr;
  CClient_Interface* m_object = nullptr;
  CCellVideo m_video;
  CLocalFilePlayer m_file;
  std::atomic<bool> m_lost{false};
  bool m_userPaused = false;
  bool m_syncHeld = false;
  bool m_filling = false;  // paused by the user, the stream goes on for frame steps
  std::string m_indexCode;
  bool m_clipping = false;
  int32_t m_clipBegin = 0;
  SNAP_FILE_INFO m_clipFile;
  HWND m_clipResultWnd = 0;
  int m_speed = 3;         // the speed index asked for
  bool m_speedLost = false;  // a rewind played the recording again at the normal speed
  bool m_rewinding = false;  // a step back waits for the recording asked for again
  int m_rewind = 0;          // counts the rewinds, so a late check finds its own
  std::deque<bool> m_waitingSteps;  // asked for while rewinding: true forward
  bool m_aheadEnd = false;  // a fetch ahead found no picture after the last one kept
  bool m_refetched = false;  // the recording was asked for again since the pause

  std::mutex m_reportLock;  // the reports of the call that runs
  bool m_collecting = false;
  bool m_awaitFinal = false;  // slot 6 of such a query is under way or returned
  bool m_awaiting = false;    // it returned; the final answer sends the reports
  int m_query = 0;            // counts the queries, so a late answer finds its own
  bool m_restarting = false;  // a rewind's start: the client is not told of it
  int m_restartedAt = 0;      // the time the rewind's start reported
  bool m_restartSeen = false;  // the plug-in reported a start while restarting
  int m_restartResult = 0;     // and its result
  Reports m_reports;

  // The play time of the pictures: the recording time of the first picture
  // since the last start or move, and that picture's stream stamp.
  std::mutex m_timeLock;
  int m_playBase = 0;
  int m_stampBase = -1;
  int m_lastStamp = -1;  // of the last picture
  int m_playTime = 0;
  int m_recordType = 0;
  int m_askedBegin = 0;   // the start's begin time
  int m_recordBegin = 0;  // the earliest segment's begin
  int m_rewindStart = 0;  // where the rewind's stream begins

  CCellThread m_thread;  // last: ends before the members it uses
};
