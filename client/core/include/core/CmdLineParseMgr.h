// The launch-request parser: finds the protocol head and the version tag,
// hands the request body to the parser of that tag, and tells the caller
// whether the platform generation changed since the last request.
//
// Every parser meets outside input: a malformed or hostile line gives the
// parser's failure result, values are cut at their field widths, and
// nothing outside a field is read or written.
#pragma once

#include <string>

#include "core/LaunchRequestInfo.h"
#include "winapi/wintypes.h"

class CCmdLineParseMgr {
 public:
  static CCmdLineParseMgr* GetInstance();

  // *tagChanged must be 0 on entry; the parse only ever sets it to 1.
  // 1 when the protocol head was found (whatever the tag's parser then did),
  // 0 when it was not.
  int ParseCmdLine(const std::string& cmdLine, LAUNCH_REQUEST_INFO* request, int* tagChanged);
  int ParseProtocol(const std::string& cmdLine, LAUNCH_REQUEST_INFO* request, int* tagChanged);

  // The parsers of the version tags: 1 on success, 0 when a required item
  // is refused (the request then holds what the earlier items set).
  int ParseCommandLineKETMO2_0(const std::string& body, LAUNCH_REQUEST_INFO* request);
  int ParseCommandLineRAVUN1_0(const std::string& body, LAUNCH_REQUEST_INFO* request);
  int ParseCommandLineKETMO1_X(const std::string& body, LAUNCH_REQUEST_INFO* request);
  int ParseCommandLineDOLVEX1_0(const std::string& body, LAUNCH_REQUEST_INFO* request);
  int ParseCommandLinePelmora(const std::string& body, LAUNCH_REQUEST_INFO* request);

  // Stores the host window named by "parentwnd", logging a handle that
  // names no window (it is kept all the same).
  static void SetHostWindow(const std::string& value);

  // A launch line fit for a log: the credential values masked, "user" (the
  // ticket under "DOLVEX1.0") among them.
  static std::string MaskCmdLine(const std::string& cmdLine);

 private:
  CCmdLineParseMgr() = default;
};
