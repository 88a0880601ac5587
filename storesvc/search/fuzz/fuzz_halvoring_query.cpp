// Caller query texts and service answers as they arrive from outside: every
// reader, the play-URL rewrite in both forms and the log masking.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mirrel/mirrel.h"
#include "storesvc/FaultDetail.h"
#include "storesvc/LogMask.h"
#include "storesvc/PlayUrlRewrite.h"
#include "storesvc/TimeHelpers.h"
#include "storesvc/lock_record.h"
#include "storesvc/envr_passback.h"
#include "storesvc/manual_record.h"
#include "storesvc/nvr_backuprecord.h"
#include "storesvc/nvr_operator.h"
#include "storesvc/oskelm_passback.h"
#include "storesvc/search_record.h"
#include "storesvc/storeservice_manage.h"

using namespace storesvc;

// Runs one byte string through the query readers, both play-URL rewrites, the log masking and the
// time and fault readers, to find inputs that crash or hang them; no reader's result is checked.
// libFuzzer calls this function once, before the first input, and it opens mirrel on a properties
// file that turns log output off. LLVMFuzzerTestOneInput then runs for every input and hands the
// same constant text to one reader after another, so a rejected text still reaches the readers
// behind it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Failures log at every step; the log itself is not under test here.
  const char* props = "/tmp/fuzz_halvoring_query.properties";
  if (FILE* f = std::fopen(props, "w")) {
    std::fputs("log4j.rootLogger=OFF\n", f);
    std::fclose(f);
  }
  // Comes after fclose, which flushes the line, so the file is complete by the time its path is
  // handed over.
  mirrel_open(props);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pointer and length keep zero bytes inside the text, and the copy gives the readers a
  // std::string of exactly the input's size.
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string ip, receive, a, b;
  int port = 0;
  query_record_param p1;
  // ip, port and receive are shared by the readers below and not reset in between, so a later
  // reader can start with values an earlier one stored.
  search_record::_parseUrlXml(text, p1, ip, port, receive);
  query_record_param_ex p2;
  search_record::_parseUrlXmlEx(text, p2, ip, port, receive);
  direct_query_record_param p3;
  // The type of the record picks the overload: p3 selects the direct-query reader, which has no
  // receive address, while p1 above selected the plain one.
  search_record::_parseUrlXml(text, p3, ip, port);
  direct_query_record_param_ex p4;
  search_record::_parseUrlXmlEx(text, p4, ip, port);
  query_record_param_ex p5;
  search_record::_parseFindRecordXmlEx(text, p5);
  monthly_dis_param p6;
  search_record::_parseMonthlyDisInfoXml(text, p6);
  search_record::_parseQueryChannelIdInputXml(text, a, b);
  pargoss_server_info p8;
  search_record::_parsePargossInfoXml(text, p8);
  search_record::_matchDirectQueryDevRecordXmlEx(text);

  bool direct = false;
  storeservice_manual_param s1;
  storeservice_manage::_parseManualRecordXml(text, s1);
  storeservice_search_param s2;
  storeservice_manage::_parseSearchUrlXml(text, s2, ip, port, direct);
  storeservice_stream_query_param s3;
  storeservice_manage::_parseCameraStreamXml(text, s3);
  storeservice_lock_param s4;
  storeservice_manage::_parseLockRecordXml(text, s4);
  storeservice_unlock_param s5;
  storeservice_manage::_parseUnlockRecordXml(text, s5);
  storeservice_pcnvr_param s6;
  storeservice_manage::_parsePcnvrSearchXml(text, s6, ip, port);
  storeservice_monthly_param s7;
  storeservice_manage::_parseMonthlyXml(text, s7);

  lock_record_param l1;
  lock_record::_parseUrlXml(text, l1);
  std::vector<lock_record_param> l2;
  lock_record::_parseMultiUrlXml(text, l2);
  manual_condition_param m1;
  manual_record::_parseUrlXml(text, m1);
  pre_manual_condition_param m2;
  manual_record::_parsepreRecordUrlXml(text, m2);
  backup_condition_param m3;
  manual_record::_parsebackupRecordUrlXml(text, m3);
  query_record_param b1;
  nvr_backuprecord::_parseUrlXml(text, b1, ip, port);
  std::string guid, begin, end;
  nvr_operator::_parseUrlXmlEx(text, guid, begin, end);
  history_record_param h1;
  oskelm_passback::_parseSetHistoryRecordParam(text, h1);
  uint64_t taskId = 0;
  oskelm_passback::_parseTaskIdParam(text, "OskelmStopHistoryRecord", taskId);
  text_list_param e1;
  envr_passback::_parseSetEnvrPassbackParam(text, e1);
  check_executable_param e2;
  envr_passback::_parseCheckEnvrPassbackExecuteParam(text, e2);
  passback_url_param e3;
  envr_passback::_parseSetEnvrPassbackUrlParam(text, e3);
  get_passback_param e4;
  envr_passback::_parseGetEnvrPassbackParam(text, e4);
  control_passback_param e5;
  envr_passback::_parseControlEnvrPassbackParam(text, e5);
  del_passback_param e6;
  envr_passback::_parseDelEnvrPassbackParam(text, e6);

  search_record handle;
  std::string result;
  // The lowest bit of the size becomes dropCredentials, so both branches get covered: a 10-byte
  // input passes 0 and keeps a "user:password@" part, an 11-byte input passes 1 and replaces it.
  // This form is a member function, hence the handle; the input plays the service's answer here.
  handle._reBuildQueryResultXml("10.2.2.2", result, "10.1.1.9", 554, text, static_cast<int>(size & 1));
  // The reduced form, with stream port 0 where the call above has 554; result may still hold the
  // document printed by that call.
  rebuildPlayUrls("10.1.1.9", 0, text, result, "fuzz");

  maskSecretsForLog(text);
  textToTime(text);
  // The fault readers take a C string, which ends at the first zero byte: of the five bytes "ab",
  // zero, "cd" they see only "ab", while the std::string readers above get all five.
  parseFaultCode(text.c_str());
  parseFaultInfo(text.c_str());
  return 0;
}
