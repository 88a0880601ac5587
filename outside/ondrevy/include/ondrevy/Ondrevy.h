/* The local WebSocket client: one link from the client program to the web
 * page's endpoint on this machine. The link is opened on a thread of its
 * own, reopened whenever the endpoint goes away and comes back, and
 * reported through the callback: state 1 while connected (also with each
 * text the endpoint sends), 0 when the link is down. Texts are UTF-8.
 *
 * The endpoint is not authenticated, so only a loopback host is accepted. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*ONDREVY_CALLBACK)(const char* text, int32_t state);

#define ONDREVY_DEFAULT_PORT 18000

/* 1 when ready (also when already initialised). */
int32_t Ondrevy_Init(void);
/* Starts the link to `url` ("ws://127.0.0.1:<port>/<path>"); 1 when
 * started, 0 for a URL that is not a loopback WebSocket URL, a link already
 * started or a missing callback. The first connection may come later. */
int32_t Ondrevy_Start(const char* url, ONDREVY_CALLBACK callback);
/* 0 when the text went out; -1 when the link is not connected or the send
 * failed. */
int32_t Ondrevy_Send(const char* text);
/* Closes the link and ends its thread; the callback is not called after it
 * returns. Safe to call again. */
void Ondrevy_Stop(void);
/* "ws://127.0.0.1:<port><path>", the port from KAVREL_WEBSOCKET_PORT when set
 * (tests move it), else ONDREVY_DEFAULT_PORT. Writes at most `size` bytes,
 * zero-terminated; returns the length. */
int32_t Ondrevy_LocalUrl(const char* path, char* out, int32_t size);

#ifdef __cplusplus
}
#endif
