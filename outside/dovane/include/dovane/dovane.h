/* The portability runtime: threads, events, mutexes and TCP sockets with
 * time-outs. Plain C interface; handles are opaque pointers, sockets ints. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* DOVANE_HANDLE;
typedef void* (*DOVANE_THREAD_ENTRY)(void* argument);

/* A started thread, or NULL on failure. The four trailing values (stack
 * size in bytes, priority, flags, id out) may all be 0. */
DOVANE_HANDLE DOVANE_Thread_Create(DOVANE_THREAD_ENTRY entry, void* argument, uint32_t stackSize, int32_t priority,
                                   uint32_t flags, uint32_t* threadId);
/* Waits for the thread to end and releases it: 0 on success, -1 otherwise. */
int32_t DOVANE_Thread_Wait(DOVANE_HANDLE thread);

/* An event, not set; manualReset 0 makes a wait that sees it set reset it. */
DOVANE_HANDLE DOVANE_CreateEvent(int32_t manualReset);
/* 1 on success, 0 for a null event. */
int32_t DOVANE_SetEvent(DOVANE_HANDLE event);
int32_t DOVANE_ResetEvent(DOVANE_HANDLE event);
#define DOVANE_WAIT_OK 0
#define DOVANE_WAIT_TIMEOUT 1
#define DOVANE_WAIT_INFINITE 0xFFFFFFFFu
/* DOVANE_WAIT_OK when the event is set, DOVANE_WAIT_TIMEOUT, or -1. */
int32_t DOVANE_WaitForSingleObject(DOVANE_HANDLE event, uint32_t milliseconds);
void DOVANE_CloseEvent(DOVANE_HANDLE event);

/* IPv4 socket address, network byte order inside. */
typedef struct DOVANE_ADDR {
  uint16_t family;
  uint16_t port;
  uint32_t address;
  uint8_t zero[8];
} DOVANE_ADDR;

#define DOVANE_AF_INET 2
#define DOVANE_SOCK_STREAM 1
#define DOVANE_SOCK_DGRAM 2
#define DOVANE_INVALID_SOCKET (-1)

/* A socket, or -1 on failure. */
int32_t DOVANE_CreateSocket(int32_t family, int32_t type, int32_t protocol);
/* 0 when the dotted address text is valid, -1 otherwise (out unchanged). */
int32_t DOVANE_MakeAddrByString(int32_t family, const char* address, uint16_t port, DOVANE_ADDR* out);
/* 0 once connected within the time, -1 on refusal, error or time-out. */
int32_t DOVANE_ConnectWithTimeOut(int32_t socket, const DOVANE_ADDR* address, uint32_t milliseconds);
/* Sends all `length` bytes, each wait for room bounded by the time: the
 * number of bytes sent (less than length when time ran out), -1 when none. */
int32_t DOVANE_Sendn(int32_t socket, const void* buffer, int32_t length, uint32_t milliseconds);
/* One receive: bytes received, 0 when the peer closed, -1 on error. */
int32_t DOVANE_Recv(int32_t socket, void* buffer, int32_t length);
/* Closes the socket; shutdownFirst non-zero ends both directions first. */
int32_t DOVANE_CloseSocket(int32_t socket, int32_t shutdownFirst);
uint32_t DOVANE_Htonl(uint32_t value);
uint32_t DOVANE_Ntohl(uint32_t value);

#ifdef __cplusplus
}

/* A re-entrant mutex usable as a static object: constant-initialised, so it
 * is ready before any constructor of the program runs. */
#include <pthread.h>

class DOVANE_Mutex {
 public:
  DOVANE_Mutex() = default;
  ~DOVANE_Mutex() { pthread_mutex_destroy(&m_mutex); }
  DOVANE_Mutex(const DOVANE_Mutex&) = delete;
  DOVANE_Mutex& operator=(const DOVANE_Mutex&) = delete;

  void Lock() { pthread_mutex_lock(&m_mutex); }
  void Unlock() { pthread_mutex_unlock(&m_mutex); }

 private:
  pthread_mutex_t m_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};
#endif
