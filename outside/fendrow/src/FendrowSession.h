// One stream client session: an rtspsrc pipeline whose RTP packets reach the
// host's data callbacks on the pipeline's streaming thread, and a watch
// thread that turns the pipeline's errors, its end and data silence into
// notices.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fendrow/fendrow.h"

class FendrowSession {
 public:
  enum class Mode { kLive, kPlayback, kDownload };

  explicit FendrowSession(int32_t id) : m_id(id) {}
  ~FendrowSession();
  FendrowSession(const FendrowSession&) = delete;
  FendrowSession& operator=(const FendrowSession&) = delete;

  void SetMsgCallBack(FENDROW_MSG_CALLBACK callback, int32_t user);
  void SetDataCallBack(FENDROW_DATA_CALLBACK callback, int32_t user);
  void SetPsDataCallBack(FENDROW_DATA_CALLBACK callback, int32_t user);
  void SetTimeout(int32_t seconds);

  int32_t Start(Mode mode, const char* url, const char* clientName, int32_t transport, const char* user,
                const char* password, time_t begin, time_t end);
  int32_t MoveTo(time_t begin, time_t end);
  int32_t ChangeRate(float rate);
  int32_t Pause();
  int32_t Resume();
  void Stop();
  int32_t ForceIFrame();

 private:
  struct Callbacks {
    FENDROW_MSG_CALLBACK msg = nullptr;
    int32_t msgUser = 0;
    FENDROW_DATA_CALLBACK data = nullptr;
    int32_t dataUser = 0;
    FENDROW_DATA_CALLBACK psData = nullptr;
    int32_t psDataUser = 0;
  };
  enum class Outcome { kWaiting, kPlaying, kFailed, kTimedOut };
  // The pipeline's callbacks reach their session through this. A pipeline
  // whose close outlasts its stop is cut loose from the session here and
  // closed on by a thread of its own, which frees it once it has closed.
  struct Link {
    explicit Link(FendrowSession* s) : session(s) {}
    std::mutex mutex;  // held while a callback runs
    FendrowSession* session;
  };
  using LinkRef = std::shared_ptr<Link>;

  static void OnPadAdded(GstElement* src, GstPad* pad, gpointer link);
  static void OnSdp(GstElement* src, gpointer sdp, gpointer link);
  static GstFlowReturn OnSample(GstElement* sink, gpointer link);
  void Close(std::chrono::milliseconds budget);

  bool BuildPipeline(const char* url, const char* clientName, int32_t transport, const char* user,
                     const char* password);
  void Deliver(int32_t type, const void* data, int32_t length);
  void Notice(int32_t code, const std::string& text);
  void Watch();
  void Settle(Outcome outcome);
  bool Seek(double rate, double from, double to);
  int32_t ChangeState(GstState state);
  double Position() const;
  Callbacks CallbacksNow();

  const int32_t m_id;
  std::mutex m_mutex;  // callbacks, time-out and the start's outcome
  Callbacks m_callbacks;
  int32_t m_timeoutSeconds = 10;
  std::condition_variable m_settled;
  Outcome m_outcome = Outcome::kWaiting;

  // Touched only by the calls of the host, which are not made at once for one session.
  GstElement* m_pipeline = nullptr;
  GstElement* m_source = nullptr;
  GstElement* m_sink = nullptr;
  LinkRef m_link;
  std::thread m_watch;
  std::atomic<bool> m_stopping{false};
  std::atomic<bool> m_paused{false};
  std::atomic<int64_t> m_lastDataMs{0};
  Mode m_mode = Mode::kLive;
  time_t m_begin = 0;
  time_t m_end = 0;
  double m_rate = 1.0;
  double m_position = 0;    // seconds into the span at m_positionMs
  int64_t m_positionMs = 0;
};
