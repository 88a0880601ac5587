/*
 * Subclasses three classes of the RTSP server library and overrides one method in each, so that
 * request URLs of any form lead to the one mounted factory. The server's create_client makes the
 * catch-all client, and that client and the mount points both map URLs through PathOf.
 * CatchAllServerNew puts the pieces together.
 */
#include "CatchAllServer.h"

#include <cstring>
#include <string>

namespace {

struct CatchAllMounts {
  GstRTSPMountPoints parent;
};
struct CatchAllMountsClass {
  GstRTSPMountPointsClass parent;
};
G_DEFINE_TYPE(CatchAllMounts, catch_all_mounts, GST_TYPE_RTSP_MOUNT_POINTS)

struct CatchAllClient {
  GstRTSPClient parent;
};
struct CatchAllClientClass {
  GstRTSPClientClass parent;
};
G_DEFINE_TYPE(CatchAllClient, catch_all_client, GST_TYPE_RTSP_CLIENT)

struct CatchAllServer {
  GstRTSPServer parent;
};
struct CatchAllServerClass {
  GstRTSPServerClass parent;
};
G_DEFINE_TYPE(CatchAllServer, catch_all_server, GST_TYPE_RTSP_SERVER)

std::string PathOf(const GstRTSPUrl* url) {
  std::string path = testbed::kCatchAllPath;
  // Either part may be null, and the path is searched before the query. Path /a with query
  // x=1/stream=0 gives /media/stream=0; with no control in either part the result is plain /media.
  // Text after the digits is dropped.
  for (const char* text : {url->abspath, url->query}) {
    if (text == nullptr) continue;
    const char* at = std::strstr(text, "/stream=");
    if (at == nullptr) continue;
    const char* end = at + std::strlen("/stream=");
    while (*end >= '0' && *end <= '9') ++end;
    return path + std::string(at, end);
  }
  return path;
}

// The library frees the returned path with g_free, so it must be a GLib copy.
gchar* MountsMakePath(GstRTSPMountPoints*, const GstRTSPUrl* url) { return g_strdup(PathOf(url).c_str()); }
gchar* ClientMakePath(GstRTSPClient*, const GstRTSPUrl* url) { return g_strdup(PathOf(url).c_str()); }

void catch_all_mounts_class_init(CatchAllMountsClass* klass) { klass->parent.make_path = MountsMakePath; }
void catch_all_mounts_init(CatchAllMounts*) {}
void catch_all_client_class_init(CatchAllClientClass* klass) { klass->parent.make_path_from_uri = ClientMakePath; }
void catch_all_client_init(CatchAllClient*) {}

// As the library's own client factory, with the catch-all client.
GstRTSPClient* CreateClient(GstRTSPServer* server) {
  auto* client = GST_RTSP_CLIENT(g_object_new(catch_all_client_get_type(), nullptr));
  GstRTSPSessionPool* pool = gst_rtsp_server_get_session_pool(server);
  GstRTSPMountPoints* mounts = gst_rtsp_server_get_mount_points(server);
  GstRTSPThreadPool* threads = gst_rtsp_server_get_thread_pool(server);
  gst_rtsp_client_set_session_pool(client, pool);
  gst_rtsp_client_set_mount_points(client, mounts);
  gst_rtsp_client_set_thread_pool(client, threads);
  // The getters returned references of their own and the client has taken its own, so these are
  // given back.
  g_object_unref(pool);
  g_object_unref(mounts);
  g_object_unref(threads);
  return client;
}

void catch_all_server_class_init(CatchAllServerClass* klass) { klass->parent.create_client = CreateClient; }
void catch_all_server_init(CatchAllServer*) {}

}  // namespace

namespace testbed {

GstRTSPServer* CatchAllServerNew(GstRTSPMediaFactory* factory) {
  auto* server = GST_RTSP_SERVER(g_object_new(catch_all_server_get_type(), nullptr));
  auto* mounts = GST_RTSP_MOUNT_POINTS(g_object_new(catch_all_mounts_get_type(), nullptr));
  // The mount points take over the caller's reference to factory, so the caller must not unref it
  // afterwards.
  gst_rtsp_mount_points_add_factory(mounts, kCatchAllPath, factory);
  gst_rtsp_server_set_mount_points(server, mounts);
  g_object_unref(mounts);
  return server;
}

}  // namespace testbed
