// Page-file shared memory: named blocks shared by the processes of one user.
//
// A block is zero-filled when it is made, every process that creates or
// opens it by name sees the same bytes, and it is gone (made new and zero
// again by the next creator) once no process holds a handle or a view.
#pragma once

#include "winapi/kernel.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;

constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// file must be INVALID_HANDLE_VALUE (page-file backing); the size is
// sizeHigh:sizeLow bytes and may not be 0. An existing named block keeps its
// size and gives ERROR_ALREADY_EXISTS. nullptr name: a block of this process.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                          DWORD sizeHigh, DWORD sizeLow, LPCSTR name);
// An existing named block, or 0 with ERROR_FILE_NOT_FOUND.
HANDLE OpenFileMappingA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
// Maps bytes (0 = to the end of the block) from the offset, which must be a
// multiple of the page size. The view keeps the block alive until it is
// unmapped, even after its handle is closed.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                     size_t bytes);
BOOL UnmapViewOfFile(LPCVOID view);
