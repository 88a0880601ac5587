// The writer's side of the tool-check channel: short notice texts from the
// client to the tool-check control that a web page hosts.
//
// The channel is three named objects of the user's session: a 65536-byte
// shared block holding one NUL-terminated text, a mutex guarding it and an
// auto-reset event, made by the control's listener, announcing a new text.
// One text is in flight at a time; a newer notice replaces an older one.
#pragma once

#include "winapi/exports.h"

namespace wobrel {
inline constexpr char kBlockName[] = "IQorCheckToolActiveX_DataBlock";
inline constexpr char kMutexName[] = "IQorCheckToolActiveX_DataMutex";
inline constexpr char kEventName[] = "CheckToolActiveXName";
inline constexpr unsigned kBlockSize = 65536;
inline constexpr unsigned kMaxText = kBlockSize - 1;
inline constexpr unsigned kSlotCount = 1000;
// How long a writer waits for the block mutex before giving up: a reader
// that hangs must not hang the client's interface thread with it.
inline constexpr unsigned kMutexWaitMs = 1000;
}  // namespace wobrel

// A slot index 0 to 999, or -1 when every slot is taken or a slot's objects
// cannot be made.
KAVREL_API int Client_GetHandle();
// Indices above 999 and empty slots are ignored. A write in progress on the
// slot finishes on the objects it started with.
KAVREL_API void Client_FreeHandle(unsigned int index);
// True when the text (cut to 65535 bytes) was written and announced; false
// when no control listens (the block is left alone), the slot is unusable,
// the text is null or the block mutex stayed taken.
KAVREL_API bool Client_WriteToActiveX(unsigned int index, const char* text);
// Sets *length to the block's text length. A null buffer or size 0 asks for
// the length only; otherwise the text (without its NUL) is copied when it
// fits, and false is returned when it does not.
KAVREL_API bool Client_ReadFromActiveX(unsigned int index, char* buffer, unsigned int size, int* length);
