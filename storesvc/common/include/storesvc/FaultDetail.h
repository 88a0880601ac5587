// The error record that the storage services put into a SOAP fault's
// detail: <error xmlns="..."><code>N</code><info>text</info></error>,
// standing at the start of the detail.
#pragma once

#include <string>

namespace storesvc {

// The code as int; 0 when the detail is NULL or of another form.
int parseFaultCode(const char* detail);
// The unescaped info text; empty when absent or empty.
std::string parseFaultInfo(const char* detail);

}  // namespace storesvc
