// CMapWordToPtr: 16-bit keys to untyped pointers the caller owns.
#pragma once

#include "mfc/CMap.h"
#include "winapi/wintypes.h"

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {};
