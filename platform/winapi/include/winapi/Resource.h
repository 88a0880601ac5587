// Binary resources embedded in a program or library, movable global memory
// blocks and streams over them.
//
// A module's resources are linked into it from files listed in its build
// (kavrel_add_resources in platform/winapi_gdi/cmake/KavrelResources.cmake)
// and found by module, type and numeric id. Module 0 is the program, also
// when a library asks; a library finds its own resources with its module
// handle (LoadLibraryA, or GetModuleHandleExA from an address of its own).
#pragma once

#include <cstddef>
#include <cstdint>

#include "winapi/module.h"  // MAKEINTRESOURCEA
#include "winapi/wintypes.h"

#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#endif

using HRESULT = int32_t;
#ifndef S_OK
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005u)
#define E_INVALIDARG ((HRESULT)0x80070057u)
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define E_POINTER ((HRESULT)0x80004003u)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

// Movable memory blocks (in-process).
using HGLOBAL = void*;
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);  // 0 on success, the handle on failure
size_t GlobalSize(HGLOBAL mem);

// Resources.
struct HRSRC__;
using HRSRC = HRSRC__*;
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC res);
LPVOID LockResource(HGLOBAL res);
DWORD SizeofResource(HMODULE module, HRSRC res);
#define FindResource FindResourceA

// Streams.
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;
struct STATSTG {
  uint64_t cbSize;
};

class IStream {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;
  virtual HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPosition) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;

 protected:
  virtual ~IStream() = default;
};

// A stream over a global memory block (a new growing one when mem is 0).
// With deleteOnRelease the block is freed when the last reference goes.
HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, IStream** stream);

// Used by the sources the build generates for a module's resources.
void RegisterResource(const void* anchor, const char* type, unsigned id, const unsigned char* data, size_t size);
