// The plug-in's four exports, bound by ordinal. InitPlugin reports success
// with a value other than 0.
#include <new>

#include "CHollimere.h"
#include "CWEMBARConnectMgr.h"
#include "winapi/exports.h"

KAVREL_API void FreeClientPlugInInstance(CClient_Interface* obj) { delete obj; }

KAVREL_API int FreePlugin() {
  CWEMBARConnectMgr::GetInstance()->DisConnectToWembar();
  CWEMBARConnectMgr::DestroyInstance();
  return 0;
}

KAVREL_API CClient_Interface* GetClientPlugInInstance(int) { return new (std::nothrow) CHollimere(); }

KAVREL_API int InitPlugin() { return CWEMBARConnectMgr::GetInstance() != nullptr ? 1 : 0; }

KAVREL_ORDINAL_TABLE(
    KAVREL_ORDINAL(1, FreeClientPlugInInstance),
    KAVREL_ORDINAL(2, FreePlugin),
    KAVREL_ORDINAL(3, GetClientPlugInInstance),
    KAVREL_ORDINAL(4, InitPlugin))
