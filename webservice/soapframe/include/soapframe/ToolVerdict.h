// The verdict of a tool-service call, shared by the two tool-service
// clients: 1 when the call went through and the answer's result code is 0 or
// more, 0 otherwise, with the debugger lines the service's callers expect.
#pragma once

#include <string>

namespace soapframe {

// `soapError` is the runtime's result of the call; `result` is null when the
// answer carried no result record, else its code and message.
int ToolVerdict(int soapError, const char* callFailedLine, const int* resultCode, const std::string* resultMsg,
                const char* negativeCodeLine);

}  // namespace soapframe
