// The plug-in's four exports, bound by ordinal, and the start and stop of
// the libraries it plays through.
#include <new>

#include "CTarrowen.h"
#include "fendrow/fendrow.h"
#include "halvoring.h"
#include "mirrel/mirrel.h"
#include "pargoss/pargoss_client.h"
#include "winapi/exports.h"

KAVREL_API void FreeClientPlugInInstance(CClient_Interface* obj) { delete obj; }

KAVREL_API int FreePlugin() {
  PARGOSS_Fini();
  Fendrow_FiniLib();
  return ClientRecord_Uninit();
}

KAVREL_API CClient_Interface* GetClientPlugInInstance(int) { return new (std::nothrow) CTarrowen(); }

KAVREL_API int InitPlugin() {
  PARGOSS_Init();
  Fendrow_InitLib();
  return ClientRecord_Init();
}

KAVREL_ORDINAL_TABLE(
    KAVREL_ORDINAL(1, FreeClientPlugInInstance),
    KAVREL_ORDINAL(2, FreePlugin),
    KAVREL_ORDINAL(3, GetClientPlugInInstance),
    KAVREL_ORDINAL(4, InitPlugin))
