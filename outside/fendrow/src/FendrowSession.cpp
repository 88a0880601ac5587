#include "FendrowSession.h"

#include <gst/app/gstappsink.h>
#include <gst/rtsp/rtsp.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

int64_t NowMs() { return g_get_monotonic_time() / 1000; }

// How often the watch thread looks at the pipeline's messages and the silence.
constexpr GstClockTime kWatchStep = 100 * GST_MSECOND;
// The jitter buffer's hold over UDP: enough to reorder loopback and LAN
// packets. Interleaved in the RTSP connection (TCP) packets come in order,
// and a hold would only put off every picture, the first one included.
constexpr guint kUdpLatencyMs = 200;
constexpr guint kTcpLatencyMs = 0;
// What a stop gives the streaming threads to end on top of the TEARDOWN's
// wait, and what a start that has failed gives its pipeline to close: that
// pipeline has no session at the server to end, and the start's answer is
// due once its time-out is up.
constexpr std::chrono::milliseconds kCloseSlack{2000};
constexpr std::chrono::milliseconds kFailedStartClose{1000};

}  // namespace

FendrowSession::~FendrowSession() { Stop(); }

void FendrowSession::SetMsgCallBack(FENDROW_MSG_CALLBACK callback, int32_t user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_callbacks.msg = callback;
  m_callbacks.msgUser = user;
}

void FendrowSession::SetDataCallBack(FENDROW_DATA_CALLBACK callback, int32_t user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_callbacks.data = callback;
  m_callbacks.dataUser = user;
}

void FendrowSession::SetPsDataCallBack(FENDROW_DATA_CALLBACK callback, int32_t user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_callbacks.psData = callback;
  m_callbacks.psDataUser = user;
}

void FendrowSession::SetTimeout(int32_t seconds) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_timeoutSeconds = seconds;
}

FendrowSession::Callbacks FendrowSession::CallbacksNow() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_callbacks;
}

void FendrowSession::Deliver(int32_t type, const void* data, int32_t length) {
  const Callbacks c = CallbacksNow();
  if (c.data != nullptr) c.data(m_id, c.dataUser, type, data, length);
  if (c.psData != nullptr) c.psData(m_id, c.psDataUser, type, data, length);
}

void FendrowSession::Notice(int32_t code, const std::string& text) {
  FENDROW_NOTICE notice{};
  notice.code = code;
  std::strncpy(notice.text, text.c_str(), sizeof(notice.text) - 1);
  const Callbacks c = CallbacksNow();
  if (c.msg != nullptr) c.msg(m_id, c.msgUser, code, FENDROW_ERR_CONNECT, notice.text, &notice, sizeof(notice));
  Deliver(FENDROW_DATA_NOTICE, &notice, sizeof(notice));
}

void FendrowSession::Settle(Outcome outcome) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_outcome != Outcome::kWaiting) return;
    m_outcome = outcome;
  }
  m_settled.notify_all();
}

void FendrowSession::OnPadAdded(GstElement*, GstPad* pad, gpointer link) {
  Link& l = **static_cast<LinkRef*>(link);
  std::lock_guard<std::mutex> lock(l.mutex);
  if (l.session == nullptr) return;
  GstPad* sinkPad = gst_element_get_static_pad(l.session->m_sink, "sink");
  // One stream is played; a second media of the description is left unlinked.
  if (!gst_pad_is_linked(sinkPad)) gst_pad_link(pad, sinkPad);
  gst_object_unref(sinkPad);
}

void FendrowSession::OnSdp(GstElement*, gpointer sdp, gpointer link) {
  Link& l = **static_cast<LinkRef*>(link);
  gchar* text = gst_sdp_message_as_text(static_cast<GstSDPMessage*>(sdp));
  if (text == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.session != nullptr) l.session->Deliver(FENDROW_DATA_HEAD, text, static_cast<int32_t>(std::strlen(text)));
  }
  g_free(text);
}

GstFlowReturn FendrowSession::OnSample(GstElement* sink, gpointer link) {
  Link& l = **static_cast<LinkRef*>(link);
  // Pulled even once cut loose, so the sink holds nothing back.
  GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
  if (sample == nullptr) return GST_FLOW_EOS;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    std::lock_guard<std::mutex> lock(l.mutex);
    if (FendrowSession* s = l.session; s != nullptr) {
      s->m_lastDataMs = NowMs();
      s->Settle(Outcome::kPlaying);
      s->Deliver(FENDROW_DATA_MEDIA, map.data, static_cast<int32_t>(map.size));
    }
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

bool FendrowSession::BuildPipeline(const char* url, const char* clientName, int32_t transport, const char* user,
                                   const char* password) {
  m_pipeline = gst_pipeline_new(nullptr);
  m_source = gst_element_factory_make("rtspsrc", nullptr);
  m_sink = gst_element_factory_make("appsink", nullptr);
  if (m_pipeline == nullptr || m_source == nullptr || m_sink == nullptr) {
    if (m_source != nullptr) gst_object_unref(m_source);
    if (m_sink != nullptr) gst_object_unref(m_sink);
    if (m_pipeline != nullptr) gst_object_unref(m_pipeline);
    m_pipeline = m_source = m_sink = nullptr;
    return false;
  }
  const guint64 timeoutUs = static_cast<guint64>(std::max(1, m_timeoutSeconds)) * 1000000u;
  // A stop waits for its TEARDOWN as for any other answer: the source ends
  // a session whose TEARDOWN has not gone out by then without one, and the
  // server holds the session on. (The wait ends with the answer.)
  const guint64 teardownNs = timeoutUs * 1000u;
  const guint protocols = transport == FENDROW_TRANSPORT_TCP ? GST_RTSP_LOWER_TRANS_TCP : GST_RTSP_LOWER_TRANS_UDP;
  const guint latency = transport == FENDROW_TRANSPORT_TCP ? kTcpLatencyMs : kUdpLatencyMs;
  g_object_set(m_source, "location", url, "protocols", protocols, "latency", latency, "tcp-timeout", timeoutUs,
               "timeout", timeoutUs, "teardown-timeout", teardownNs, nullptr);
  if (clientName != nullptr && *clientName != '\0') g_object_set(m_source, "user-agent", clientName, nullptr);
  if (user != nullptr && *user != '\0') g_object_set(m_source, "user-id", user, nullptr);
  if (password != nullptr && *password != '\0') g_object_set(m_source, "user-pw", password, nullptr);
  // Not async: a paused server sends nothing to preroll with, and the resume
  // must not wait for a preroll.
  g_object_set(m_sink, "sync", FALSE, "async", FALSE, "emit-signals", TRUE, "max-buffers", 0u, nullptr);
  m_link = std::make_shared<Link>(this);
  // Each handler holds the link until its element is freed.
  const auto connect = [this](GstElement* element, const char* signal, GCallback callback) {
    g_signal_connect_data(element, signal, callback, new LinkRef(m_link),
                          [](gpointer link, GClosure*) { delete static_cast<LinkRef*>(link); }, GConnectFlags{});
  };
  connect(m_source, "pad-added", G_CALLBACK(OnPadAdded));
  connect(m_source, "on-sdp", G_CALLBACK(OnSdp));
  connect(m_sink, "new-sample", G_CALLBACK(OnSample));
  gst_bin_add_many(GST_BIN(m_pipeline), m_source, m_sink, nullptr);
  return true;
}

void FendrowSession::Watch() {
  GstBus* bus = gst_element_get_bus(m_pipeline);
  bool noticed = false;
  while (!m_stopping) {
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, kWatchStep, static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
    Outcome outcome;
    int32_t timeoutSeconds;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      outcome = m_outcome;
      timeoutSeconds = m_timeoutSeconds;
    }
    if (message != nullptr) {
      std::string text = "end of stream";
      if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        text = error != nullptr ? error->message : "stream error";
        g_clear_error(&error);
      }
      const bool ended = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS && m_mode != Mode::kLive;
      gst_message_unref(message);
      if (outcome == Outcome::kWaiting) {
        Settle(Outcome::kFailed);
      } else if (!noticed && !m_stopping) {
        Notice(ended ? FENDROW_NOTICE_STREAM_END : FENDROW_NOTICE_STREAM_LOST, text);
        noticed = true;
      }
      continue;
    }
    if (outcome == Outcome::kPlaying && !noticed && !m_paused && !m_stopping &&
        NowMs() - m_lastDataMs > static_cast<int64_t>(timeoutSeconds) * 1000) {
      Notice(FENDROW_NOTICE_TIMEOUT, "no stream data for " + std::to_string(timeoutSeconds) + " s");
      noticed = true;
    }
  }
  gst_object_unref(bus);
}

int32_t FendrowSession::Start(Mode mode, const char* url, const char* clientName, int32_t transport,
                              const char* user, const char* password, time_t begin, time_t end) {
  if (url == nullptr || (transport != FENDROW_TRANSPORT_TCP && transport != FENDROW_TRANSPORT_UDP))
    return FENDROW_ERR_PARAM;
  Stop();
  m_mode = mode;
  m_begin = begin;
  m_end = end;
  m_rate = 1.0;
  m_position = 0;
  m_positionMs = NowMs();
  int32_t timeoutSeconds;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outcome = Outcome::kWaiting;
    timeoutSeconds = std::max(1, m_timeoutSeconds);
  }
  if (!BuildPipeline(url, clientName, transport, user, password)) return FENDROW_ERR_RESOURCE;
  m_stopping = false;
  m_paused = false;
  m_lastDataMs = NowMs();
  m_watch = std::thread(&FendrowSession::Watch, this);
  if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    Close(kFailedStartClose);
    return FENDROW_ERR_CONNECT;
  }
  Outcome outcome;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_settled.wait_for(lock, std::chrono::seconds(timeoutSeconds), [this] { return m_outcome != Outcome::kWaiting; });
    if (m_outcome == Outcome::kWaiting) m_outcome = Outcome::kTimedOut;
    outcome = m_outcome;
  }
  if (outcome == Outcome::kPlaying) return FENDROW_OK;
  Close(kFailedStartClose);
  return outcome == Outcome::kFailed ? FENDROW_ERR_CONNECT : FENDROW_ERR_TIMEOUT;
}

// Positions are seconds from the start of the span played; a negative one
// leaves that end as it is.
bool FendrowSession::Seek(double rate, double from, double to) {
  if (m_pipeline == nullptr) return false;
  const GstSeekType startType = from >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE;
  const GstSeekType stopType = to > from && to >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE;
  // A trick-mode seek is what makes the client ask for the rate as Scale,
  // the header servers of recordings play faster or slower by.
  const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | (rate != 1.0 ? GST_SEEK_FLAG_TRICKMODE : 0));
  if (!gst_element_seek(m_pipeline, rate, GST_FORMAT_TIME, flags, startType,
                        static_cast<gint64>(std::max(0.0, from) * GST_SECOND), stopType,
                        static_cast<gint64>(std::max(0.0, to) * GST_SECOND)))
    return false;
  m_rate = rate;
  if (from >= 0) m_position = from;
  m_positionMs = NowMs();
  return true;
}

// Where the stream has got to by the clock since the last move, pauses left out.
double FendrowSession::Position() const {
  if (m_paused) return m_position;
  return m_position + (NowMs() - m_positionMs) / 1000.0 * m_rate;
}

int32_t FendrowSession::MoveTo(time_t begin, time_t end) {
  if (m_pipeline == nullptr || m_mode == Mode::kLive) return FENDROW_ERR_STATE;
  const double from = static_cast<double>(std::max<time_t>(0, begin - m_begin));
  const double to = end > begin ? static_cast<double>(end - m_begin) : -1;
  return Seek(m_rate, from, to) ? FENDROW_OK : FENDROW_ERR_STATE;
}

int32_t FendrowSession::ChangeRate(float rate) {
  if (rate == 0.0f || rate > 64.0f || rate < -64.0f) return FENDROW_ERR_PARAM;
  if (m_pipeline == nullptr) return FENDROW_ERR_STATE;
  // Negative rates are slow motion: -2 is half the normal speed. The new rate
  // starts where the stream is now: a seek without a position would have the
  // server go back to where the last move began.
  const double speed = rate < 0 ? 1.0 / -rate : rate;
  // The rate it plays at already: a seek would only move the stream to where
  // the clock reckons it is, which is seldom where its pictures are.
  if (speed == m_rate) return FENDROW_OK;
  return Seek(speed, m_mode == Mode::kLive ? -1 : Position(), -1) ? FENDROW_OK : FENDROW_ERR_STATE;
}

int32_t FendrowSession::Pause() {
  if (m_pipeline == nullptr) return FENDROW_ERR_STATE;
  m_position = Position();
  m_paused = true;
  return ChangeState(GST_STATE_PAUSED);
}

// The client's PAUSE or PLAY is answered before this returns: a resume
// that overtook the pause's answer would be dropped by the client as a
// PLAY of a stream it still thinks plays.
int32_t FendrowSession::ChangeState(GstState state) {
  if (gst_element_set_state(m_pipeline, state) == GST_STATE_CHANGE_FAILURE) return FENDROW_ERR_STATE;
  int32_t timeoutSeconds;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    timeoutSeconds = std::max(1, m_timeoutSeconds);
  }
  const GstStateChangeReturn settled =
      gst_element_get_state(m_pipeline, nullptr, nullptr, static_cast<GstClockTime>(timeoutSeconds) * GST_SECOND);
  return settled == GST_STATE_CHANGE_FAILURE ? FENDROW_ERR_STATE : FENDROW_OK;
}

int32_t FendrowSession::Resume() {
  if (m_pipeline == nullptr) return FENDROW_ERR_STATE;
  m_lastDataMs = NowMs();
  m_positionMs = NowMs();
  m_paused = false;
  const int32_t ret = ChangeState(GST_STATE_PLAYING);
  // A playback goes on from where it was paused by a PLAY with that
  // position: the client drops the PLAY of a plain resume that reaches it
  // before it has taken the answer of its PAUSE.
  if (ret != FENDROW_OK || m_mode == Mode::kLive) return ret;
  return Seek(m_rate, m_position, -1) ? FENDROW_OK : FENDROW_ERR_STATE;
}

void FendrowSession::Stop() {
  int32_t timeoutSeconds;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    timeoutSeconds = std::max(1, m_timeoutSeconds);
  }
  // The TEARDOWN is waited for up to the time-out; the rest is for the
  // streaming threads to end.
  Close(std::chrono::seconds(timeoutSeconds) + kCloseSlack);
}

void FendrowSession::Close(std::chrono::milliseconds budget) {
  if (m_pipeline == nullptr) return;
  m_stopping = true;
  if (m_watch.joinable()) m_watch.join();
  // Going to NULL sends the TEARDOWN and waits for the streaming threads, so
  // no callback runs once it has returned. A server can hold that up for
  // good (a header line that never ends keeps the source reading), so it
  // is done on a thread of its own: one that outlasts the budget is left to
  // free the pipeline when it gets out, and the session is cut from the
  // pipeline's callbacks before this returns.
  struct Closing {
    std::mutex mutex;
    std::condition_variable done;
    bool closed = false;
  };
  auto closing = std::make_shared<Closing>();
  std::thread closer([pipeline = m_pipeline, closing] {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    {
      std::lock_guard<std::mutex> lock(closing->mutex);
      closing->closed = true;
    }
    closing->done.notify_all();
  });
  bool closed;
  {
    std::unique_lock<std::mutex> lock(closing->mutex);
    closed = closing->done.wait_for(lock, budget, [&closing] { return closing->closed; });
  }
  if (closed) {
    closer.join();
  } else {
    {
      // Waits for a callback under way to finish.
      std::lock_guard<std::mutex> lock(m_link->mutex);
      m_link->session = nullptr;
    }
    closer.detach();
  }
  m_link.reset();
  m_pipeline = m_source = m_sink = nullptr;
}

int32_t FendrowSession::ForceIFrame() {
  if (m_sink == nullptr) return FENDROW_ERR_STATE;
  GstPad* pad = gst_element_get_static_pad(m_sink, "sink");
  // An upstream event goes from the sink's pad to the element feeding it.
  gst_pad_push_event(pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
  gst_object_unref(pad);
  return FENDROW_OK;
}
