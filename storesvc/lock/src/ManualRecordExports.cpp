// Handle exports of the manual-record family.
#include "halvoring.h"

#include "OperationExports.h"
#include "storesvc/HandleErrorText.h"
#include "storesvc/HandleExports.h"
#include "storesvc/LogMask.h"
#include "storesvc/manual_record.h"
#include "winapi/exports.h"

using namespace storesvc;

KAVREL_API int32_t ManualRecordCreateInstance(void** out) {
  return createHandle<manual_record>(out, "ManualRecordCreateInstance", CreateLog::plain, -1, -3);
}

KAVREL_API int32_t ManualRecordDestroyInstance(void* handle) {
  return destroyHandle(handle, "ManualRecordDestroyInstance", -3);
}

KAVREL_API int32_t ManualRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut, int32_t sendTimeOut,
                                           int32_t recvTimeOut) {
  return setCheckedTimeOut(handle, "ManualRecord_SetTimeOut", "", linkType, connectTimeOut, sendTimeOut, recvTimeOut);
}

KAVREL_API const char* ManualRecord_GetLastErrorInfo(void* handle) {
  return errorTextExport(handle, "ManualRecord_GetLastErrorInfo", false);
}

namespace {

using Command = int (manual_record::*)(const std::string&, const std::string&, int);

// Both pointers feed %s or a string conversion, so every caller runs argumentsRefused first. That
// refuses NULL for either one before this line can print it.
void logCall(const char* ip, int32_t port, const char* xml, const char* fn) {
  HALV_LOG(MIRREL_TRACE, fn, "drumtalAddress=%s, drumtalPort=%d, inputXml=%s", ip, port,
           maskSecretsForLog(xml).c_str());
}

// Chooses on which side of the NULL handle test the trace line is written. It matters only for a
// call with good arguments and a NULL handle: with beforeHandleTest its address and input still
// reach the trace, with afterHandleTest just the error line appears.
enum class EntryLine { afterHandleTest, beforeHandleTest };

// The family's argument checks, the call and the code folded to 0, -1, -2, -3.
int32_t runManual(void* handle, const char* ip, int32_t port, const char* xml, const char* fn, Command op,
                  EntryLine entry = EntryLine::afterHandleTest) {
  return exportGuard(-1, [&]() -> int32_t {
    // Has to come before the early logCall, which cannot take a NULL address or input. Port 0
    // passes, because just negative ports are refused here.
    if (argumentsRefused(ip, port, xml, fn)) return -3;
    if (entry == EntryLine::beforeHandleTest) logCall(ip, port, xml, fn);
    // Repeats the argument test, which has already passed and so logs nothing a second time. What
    // it adds is the NULL handle test, and that must precede the cast and member call below.
    if (operationRefused(handle, ip, port, xml, fn)) return -3;
    if (entry == EntryLine::afterHandleTest) logCall(ip, port, xml, fn);
    // The members take input, address, port, while the exports take address, port, input. The C
    // strings become std::string here, which is why neither may be NULL. The result is then
    // folded: a member returning -2 keeps it, while -7 or 5 becomes -1.
    return foldedCode((static_cast<manual_record*>(handleOf(handle))->*op)(xml, ip, port));
  });
}

}  // namespace

KAVREL_API int32_t ManualRecord_Nvr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* inputXml) {
  return runManual(handle, drumtalIp, drumtalPort, inputXml, "ManualRecord_Nvr", &manual_record::nvrManualRecord);
}

KAVREL_API int32_t BackupRecord_Nvr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* inputXml) {
  return runManual(handle, drumtalIp, drumtalPort, inputXml, "BackupRecord_Nvr", &manual_record::backupRecord);
}

KAVREL_API int32_t PreManualRecord_Nvr(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                       const char* inputXml) {
  return runManual(handle, drumtalIp, drumtalPort, inputXml, "PreManualRecord_Nvr", &manual_record::preManualRecord);
}

KAVREL_API int32_t ManualRecord_Device(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                       const char* inputXml) {
  return runManual(handle, drumtalIp, drumtalPort, inputXml, "ManualRecord_Device", &manual_record::devManualRecord);
}

KAVREL_API int32_t ManualRecord_Envr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* inputXml) {
  return runManual(handle, drumtalIp, drumtalPort, inputXml, "ManualRecord_Envr", &manual_record::envrManualRecord);
}

KAVREL_API int32_t ManualRecord_Oskelm(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                       const char* inputXml) {
  // The one export here that asks for the early trace line, so a call with a NULL handle still
  // records its address and input before it is refused with -3.
  return runManual(handle, drumtalIp, drumtalPort, inputXml, "ManualRecord_Oskelm",
                   &manual_record::OskelmManualRecord, EntryLine::beforeHandleTest);
}

// No handle of the caller's: a temporary one with the family's defaults,
// https from the low byte of the switch, its error text lost with it.
KAVREL_API int32_t ManualRecordWithParam_Pcnvr(const char* pcnvrIp, int32_t pcnvrPort, const char* inputXml,
                                               int32_t https) {
  const char* fn = "ManualRecordWithParam_Pcnvr";
  return exportGuard(-1, [&]() -> int32_t {
    // There is no handle to test, so the argument check alone decides on -3 and the trace line can
    // follow at once.
    if (argumentsRefused(pcnvrIp, pcnvrPort, inputXml, fn)) return -3;
    logCall(pcnvrIp, pcnvrPort, inputXml, fn);
    manual_record temporary;
    // The mask drops everything above the low byte: 1 gives true, 256 (0x100) gives false, and -1
    // gives true because its low byte is 0xFF. It must be set before the call below, which runs on
    // this object.
    temporary.https = (https & 0xFF) != 0;
    return foldedCode(temporary.pcnvrManualRecordWithParam(inputXml, pcnvrIp, pcnvrPort));
  });
}
