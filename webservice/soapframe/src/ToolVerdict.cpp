#include "soapframe/ToolVerdict.h"

#include <stdsoap2.h>

#include "soapframe/SoapText.h"

namespace soapframe {

int ToolVerdict(int soapError, const char* callFailedLine, const int* resultCode, const std::string* resultMsg,
                const char* negativeCodeLine) {
  if (soapError != SOAP_OK) {
    DebugOutput(callFailedLine);
    return 0;
  }
  if (resultCode == nullptr) return 0;
  if (*resultCode < 0) {
    DebugOutput(negativeCodeLine);
    // The server's own words, which may hold escape sequences for a terminal.
    DebugOutput((ShownControls(utf8ToAnsi(resultMsg)) + "\n").c_str());
    return 0;
  }
  return 1;
}

}  // namespace soapframe
