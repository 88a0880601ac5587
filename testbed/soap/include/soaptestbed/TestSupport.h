// Small helpers shared by the web-service client tests.
#pragma once

#include <string>

namespace soaptestbed {

// A URL on 127.0.0.1 whose port nobody listens on (connection refused).
std::string RefusedUrl(const std::string& path);

// Number of times `needle` occurs in `text`.
size_t Count(const std::string& text, const std::string& needle);

}  // namespace soaptestbed
