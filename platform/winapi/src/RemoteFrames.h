// The frames of the window layer's sockets: reading and writing them, and
// the receiving side of a send from another process.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RemoteLink.h"

namespace winapi {

bool WriteAll(int fd, const void* data, size_t size);
// Writes within a deadline (steady clock); false when it passed first.
bool WriteAllBy(int fd, const void* data, size_t size, std::chrono::steady_clock::time_point deadline);
bool ReadAll(int fd, void* data, size_t size);
// A whole frame and its block. `passed` (may be null) takes a descriptor
// that came with the frame; where none is expected, the kernel drops what a
// peer sends.
bool ReadFrame(int fd, RemoteFrame* frame, std::vector<char>* payload, int* passed = nullptr);

RemoteFrame ReplyFrame(uint64_t requestId, LRESULT result, bool handled, const std::string& payload);

// Writes a reply frame with its block (the text WM_GETTEXT gives back).
using ReplyWriter = std::function<void(const RemoteFrame&, const std::string&)>;

// A send from process `peerPid` as a thread of ours handles it: its block
// copied into a holder of ours, its reply going out through `queued` (called
// with the hub's mutex held) or `direct` (the usual end, without it). Null
// when the message is refused (it cannot cross, or the window does not admit
// it); the refusal went out already. Hub mutex held.
std::shared_ptr<SentMessage> IncomingSend(const RemoteFrame& frame, std::vector<char> payload, DWORD peerPid,
                                          const ReplyWriter& queued, const ReplyWriter& direct);

}  // namespace winapi
