/*
 * Runs a GStreamer RTSP server on a main loop in its own thread and keeps a record of what clients
 * ask of it. Start builds the factory and the server, binds the port and starts the thread; signal
 * handlers on each client then log requests and rewrite DESCRIBE answers. Counters and logs sit in
 * a shared State under one mutex, and the Wait methods sleep on its condition variable. Kill and
 * the destructor do their cutting on the loop's thread through RunOnLoop.
 */
#include "testbed_media/MediaServer.h"

#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "CatchAllServer.h"
#include "RecordingFactory.h"

namespace testbed {

// Owned by a shared_ptr from the start, as shared_from_this requires; OnClientConnected uses it to
// give each handler its own share.
struct MediaServer::State : std::enable_shared_from_this<MediaServer::State> {
  Options options;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  GstRTSPServer* server = nullptr;
  guint source = 0;
  uint16_t port = 0;
  std::thread thread;

  // Guards the counters and both lists below. The fields above are set up by Start before the
  // loop's thread exists.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  int sessions = 0;
  int plays = 0;
  int teardowns = 0;
  std::vector<std::string> requests;
  std::vector<std::chrono::steady_clock::time_point> requestTimes;

  // The counter must be one of the fields under the mutex, since WaitFor reads it there.
  void Count(int& counter) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++counter;
    }
    changed.notify_all();
  }

  // Takes the counter by reference so that each wake-up reads its present value. A count already
  // reached returns true without waiting.
  bool WaitFor(const int& counter, int n, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, [&] { return counter >= n; });
  }
};

namespace {

// Key under which a client object carries the URL of its latest DESCRIBE, from OnRequest to
// OnSendMessage.
constexpr const char* kRawUri = "testbed-raw-uri";

std::string LaunchLine(const MediaServer::Options& o) {
  if (!o.file.empty()) {
    // Demuxing gives the file's own time stamps, so the server's sinks pace
    // the stream at its recorded rate; nothing is encoded.
    return "( filesrc location=\"" + o.file + "\" ! tsdemux ! h264parse ! mpegtsmux ! rtpmp2tpay name=pay0 pt=33 )";
  }
  const std::string caps = "video/x-raw,width=" + std::to_string(o.width) + ",height=" + std::to_string(o.height) +
                           ",framerate=" + std::to_string(o.framesPerSecond) + "/1";
  // The library finds the stream by the payloader name pay0. The key frame interval equals the
  // frame rate, so at 25 frames per second a key frame comes at least every 25 frames, and a
  // client that joins late can soon decode.
  return "( videotestsrc is-live=true pattern=smpte ! " + caps +
         " ! clockoverlay halignment=left valignment=top font-desc=\"Sans 28\" time-format=\"%H:%M:%S\""
         " ! timeoverlay halignment=right valignment=bottom font-desc=\"Sans 20\""
         " ! x264enc tune=zerolatency speed-preset=ultrafast threads=2 key-int-max=" +
         std::to_string(o.framesPerSecond) + " ! mpegtsmux ! rtpmp2tpay name=pay0 pt=33 )";
}

// A client's handlers hold the state: the server's clients live on threads
// of the server library's pool, which may still run a handler when the
// server has gone.
using Shared = std::shared_ptr<MediaServer::State>;

MediaServer::State* StateOf(gpointer data) { return static_cast<Shared*>(data)->get(); }

// Runs when a handler's closure is destroyed and drops that handler's share; the last share to go
// frees the State.
void ReleaseState(gpointer data, GClosure*) { delete static_cast<Shared*>(data); }

void OnNewSession(GstRTSPClient*, GstRTSPSession*, gpointer data) {
  MediaServer::State* s = StateOf(data);
  s->Count(s->sessions);
}

// Every request is written down and counted before it is answered, so a
// DESCRIBE answer can be given the request's own URL.
GstRTSPStatusCode OnRequest(GstRTSPClient*, GstRTSPContext* ctx, gpointer data) {
  MediaServer::State* s = StateOf(data);
  GstRTSPMethod method;
  const gchar* uri = nullptr;
  GstRTSPVersion version;
  // Returning OK lets the library carry on with the request, here without logging it.
  if (ctx->request == nullptr || gst_rtsp_message_parse_request(ctx->request, &method, &uri, &version) != GST_RTSP_OK)
    return GST_RTSP_STS_OK;
  std::string line = std::string(gst_rtsp_method_as_text(method)) + " " + (uri != nullptr ? uri : "");
  // The headers are appended in this fixed order, whatever their order in the request, and an
  // absent one adds nothing: a PLAY with Scale 2 and no Range ends in " Scale: 2". The value
  // belongs to the message and is not freed.
  for (GstRTSPHeaderField field : {GST_RTSP_HDR_RANGE, GST_RTSP_HDR_SCALE, GST_RTSP_HDR_SPEED}) {
    gchar* value = nullptr;
    if (method == GST_RTSP_PLAY && gst_rtsp_message_get_header(ctx->request, field, &value, 0) == GST_RTSP_OK)
      line += std::string(" ") + gst_rtsp_header_as_text(field) + ": " + value;
  }
  {
    // One lock covers the lists and the counters, so entry i of requestTimes belongs to entry i of
    // requests, and a waiter never sees a PLAY counted but not listed.
    std::lock_guard<std::mutex> lock(s->mutex);
    s->requests.push_back(line);
    s->requestTimes.push_back(std::chrono::steady_clock::now());
    if (method == GST_RTSP_PLAY) ++s->plays;
    if (method == GST_RTSP_TEARDOWN) ++s->teardowns;
  }
  s->changed.notify_all();
  // The copy is needed because uri points into the request message. A later DESCRIBE on the same
  // client replaces it and frees the old one.
  if (method == GST_RTSP_DESCRIBE) g_object_set_data_full(G_OBJECT(ctx->client), kRawUri, g_strdup(uri), g_free);
  return GST_RTSP_STS_OK;
}

// The server library would answer a DESCRIBE with a Content-Base whose "//"
// are folded into "/" and with stream controls relative to it, which a relay
// path ("...yorlin://host:port:...?query") cannot survive: relative joining
// drops its last segment. This server answers the request URL itself as the
// base, a "/" put before its query (the aggregate control of PLAY and
// TEARDOWN), and each stream's control as an absolute URL with the control
// before the query, so every client reaches the stream it described.
std::string AbsoluteControl(const std::string& raw, const std::string& control) {
  // For p?q=1 the control stream=0 gives p/stream=0?q=1, and an empty control gives p/?q=1.
  // Without a query, p becomes p/stream=0.
  const size_t query = raw.find('?');
  if (query == std::string::npos) return raw + "/" + control;
  return raw.substr(0, query) + "/" + control + raw.substr(query);
}

void RewriteDescribeAnswer(GstRTSPMessage* message, const std::string& raw) {
  // The index -1 removes every Content-Base, so the client finds only the one added next.
  gst_rtsp_message_remove_header(message, GST_RTSP_HDR_CONTENT_BASE, -1);
  gst_rtsp_message_add_header(message, GST_RTSP_HDR_CONTENT_BASE, AbsoluteControl(raw, "").c_str());
  guint8* body = nullptr;
  guint size = 0;
  if (gst_rtsp_message_get_body(message, &body, &size) != GST_RTSP_OK || body == nullptr) return;
  std::string sdp(reinterpret_cast<char*>(body), size);
  const std::string key = "a=control:stream=";
  for (size_t at = sdp.find(key); at != std::string::npos; at = sdp.find(key, at + 1)) {
    const size_t end = sdp.find_first_of("\r\n", at);
    // The offset 10 is the length of "a=control:", which leaves "stream=0" as the control. If no
    // line break follows, end is npos, and both substr and replace stop at the end of the text.
    const std::string control = sdp.substr(at + 10, end - at - 10);
    const std::string line = "a=control:" + AbsoluteControl(raw, control);
    sdp.replace(at, end - at, line);
    // Moves to the last character of the new line, so the next search starts just behind it and
    // does not scan the inserted URL.
    at += line.size() - 1;
  }
  gst_rtsp_message_set_body(message, reinterpret_cast<const guint8*>(sdp.data()), static_cast<guint>(sdp.size()));
}

void OnSendMessage(GstRTSPClient* client, GstRTSPSession*, gpointer message, gpointer) {
  auto* m = static_cast<GstRTSPMessage*>(message);
  const auto* raw = static_cast<const char*>(g_object_get_data(G_OBJECT(client), kRawUri));
  gchar* base = nullptr;
  // Only a response that carries Content-Base is rewritten; other messages pass unchanged and
  // leave the stored URL in place.
  if (raw == nullptr || gst_rtsp_message_get_type(m) != GST_RTSP_MESSAGE_RESPONSE ||
      gst_rtsp_message_get_header(m, GST_RTSP_HDR_CONTENT_BASE, &base, 0) != GST_RTSP_OK)
    return;
  RewriteDescribeAnswer(m, raw);
  // Clearing the entry frees the string raw points to, so it must follow the rewrite. It also
  // keeps later answers from being rewritten with this URL.
  g_object_set_data(G_OBJECT(client), kRawUri, nullptr);
}

void OnClientConnected(GstRTSPServer*, GstRTSPClient* client, gpointer data) {
  auto* s = static_cast<MediaServer::State*>(data);
  // Each connected signal gets a separate heap-allocated share, because ReleaseState deletes one
  // for every closure.
  const auto hold = [s] { return new Shared(s->shared_from_this()); };
  g_signal_connect_data(client, "new-session", G_CALLBACK(OnNewSession), hold(), ReleaseState, GConnectFlags{});
  for (const char* signal : {"pre-describe-request", "pre-setup-request", "pre-play-request", "pre-pause-request",
                             "pre-teardown-request"})
    g_signal_connect_data(client, signal, G_CALLBACK(OnRequest), hold(), ReleaseState, GConnectFlags{});
  // This handler works from the client object alone and ignores data, so it needs no share of the
  // State.
  g_signal_connect(client, "send-message", G_CALLBACK(OnSendMessage), data);
}

GstRTSPFilterResult RemoveSession(GstRTSPSessionPool*, GstRTSPSession*, gpointer) { return GST_RTSP_FILTER_REMOVE; }
GstRTSPFilterResult RemoveClient(GstRTSPServer*, GstRTSPClient*, gpointer) { return GST_RTSP_FILTER_REMOVE; }

gboolean KillOnLoop(gpointer data) {
  auto* s = static_cast<MediaServer::State*>(data);
  // The listening source goes first, so no new client can arrive while sessions and clients are
  // being removed. It is looked up in the server's own context because g_source_remove searches
  // only the default one. The zero marks the server as killed for a second Kill and for the
  // destructor.
  if (s->source != 0) {
    if (GSource* source = g_main_context_find_source_by_id(s->context, s->source)) g_source_destroy(source);
    s->source = 0;
  }
  GstRTSPSessionPool* pool = gst_rtsp_server_get_session_pool(s->server);
  g_list_free_full(gst_rtsp_session_pool_filter(pool, RemoveSession, nullptr), g_object_unref);
  g_object_unref(pool);
  g_list_free_full(gst_rtsp_server_client_filter(s->server, RemoveClient, nullptr), g_object_unref);
  return G_SOURCE_REMOVE;
}

// Runs fn on the server's loop and waits for it.
void RunOnLoop(MediaServer::State* s, GSourceFunc fn) {
  // These locals live on the caller's stack and the loop's thread uses them through call, so this
  // function must not return before fn has finished.
  std::mutex done;
  std::condition_variable cv;
  bool finished = false;
  struct Call {
    MediaServer::State* s;
    GSourceFunc fn;
    std::mutex* done;
    std::condition_variable* cv;
    bool* finished;
  } call{s, fn, &done, &cv, &finished};
  g_main_context_invoke(
      s->context,
      [](gpointer data) -> gboolean {
        auto* c = static_cast<Call*>(data);
        c->fn(c->s);
        // Notifying under the lock keeps the caller from waking and destroying cv while notify_all
        // still uses it.
        std::lock_guard<std::mutex> lock(*c->done);
        *c->finished = true;
        c->cv->notify_all();
        return G_SOURCE_REMOVE;
      },
      &call);
  std::unique_lock<std::mutex> lock(done);
  // The flag covers the case where fn finished before the wait began, when the notification alone
  // would be missed.
  cv.wait(lock, [&] { return finished; });
}

}  // namespace

MediaServer::MediaServer() : MediaServer(Options{}) {}

MediaServer::MediaServer(const Options& options) : m_state(std::make_shared<State>()) {
  m_state->options = options;
}

MediaServer::~MediaServer() {
  State* s = m_state.get();
  // The loop is null if Start was never called or could not bind; then there is no thread to join,
  // only the objects that were made.
  if (s->loop != nullptr) {
    // Besides cutting the clients, this proves that the loop is running: a quit issued before
    // g_main_loop_run would be lost and the join would hang. A source of 0 means Kill has already
    // run there.
    if (s->source != 0) RunOnLoop(s, KillOnLoop);
    g_main_loop_quit(s->loop);
    s->thread.join();
    g_main_loop_unref(s->loop);
  }
  if (s->server != nullptr) g_object_unref(s->server);
  if (s->context != nullptr) g_main_context_unref(s->context);
}

bool MediaServer::Start(uint16_t port) {
  State* s = m_state.get();
  // One start for each object: server stays set after a failed bind and after Kill, so a further
  // call returns false.
  if (s->server != nullptr) return false;
  gst_init(nullptr, nullptr);
  // A context of its own keeps the server independent of whether the program runs GLib's default
  // main loop.
  s->context = g_main_context_new();
  const Options& o = s->options;
  GstRTSPMediaFactory* factory =
      o.recordings ? RecordingFactoryNew(o.width, o.height, o.framesPerSecond) : gst_rtsp_media_factory_new();
  if (!o.recordings) gst_rtsp_media_factory_set_launch(factory, LaunchLine(o).c_str());
  s->server = CatchAllServerNew(factory);
  gst_rtsp_server_set_address(s->server, "127.0.0.1");
  gst_rtsp_server_set_service(s->server, std::to_string(port).c_str());
  g_signal_connect(s->server, "client-connected", G_CALLBACK(OnClientConnected), s);

  // Binds the port and returns 0 on failure. The destructor then releases the server and the
  // context.
  s->source = gst_rtsp_server_attach(s->server, s->context);
  if (s->source == 0) return false;
  // Read back after binding, because with port 0 the number is known only now.
  s->port = static_cast<uint16_t>(gst_rtsp_server_get_bound_port(s->server));
  s->loop = g_main_loop_new(s->context, FALSE);
  s->thread = std::thread([s] {
    // Makes this context the thread's default, so GLib sources attached to the thread-default
    // context from here are served by this loop.
    g_main_context_push_thread_default(s->context);
    g_main_loop_run(s->loop);
    g_main_context_pop_thread_default(s->context);
  });
  return true;
}

uint16_t MediaServer::Port() const { return m_state->port; }

std::string MediaServer::Url(const std::string& path) const {
  return "rtsp://127.0.0.1:" + std::to_string(m_state->port) + path;
}

// Returns once the cut is complete, and does nothing before a successful Start. The loop's thread
// keeps running until the destructor quits it.
void MediaServer::Kill() {
  if (m_state->loop != nullptr) RunOnLoop(m_state.get(), KillOnLoop);
}

int MediaServer::SessionCount() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->sessions;
}

int MediaServer::PlayCount() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->plays;
}

int MediaServer::TeardownCount() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->teardowns;
}

std::vector<std::string> MediaServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->requests;
}

std::vector<std::chrono::steady_clock::time_point> MediaServer::RequestTimes() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->requestTimes;
}

bool MediaServer::WaitSessions(int n, std::chrono::milliseconds limit) const {
  return m_state->WaitFor(m_state->sessions, n, limit);
}

bool MediaServer::WaitPlays(int n, std::chrono::milliseconds limit) const {
  return m_state->WaitFor(m_state->plays, n, limit);
}

bool MediaServer::WaitTeardowns(int n, std::chrono::milliseconds limit) const {
  return m_state->WaitFor(m_state->teardowns, n, limit);
}

// Counts in the request log, since methods such as PAUSE have no counter. The whole log is counted
// anew at each wake-up, under the lock.
bool MediaServer::WaitRequests(const std::string& method, int n, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(m_state->mutex);
  return m_state->changed.wait_for(lock, limit, [&] {
    int count = 0;
    // The match must begin at position 0 and include the space, so neither a URL containing the
    // word nor a longer method name counts.
    for (const std::string& request : m_state->requests) count += request.rfind(method + " ", 0) == 0 ? 1 : 0;
    return count >= n;
  });
}

}  // namespace testbed
