// Texts the plug-in builds in more than one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A fixed-width field up to its first NUL.
std::string FieldText(const char* field, size_t width);
// Seconds since 1970 as the local "%04d-%02d-%02d %02d:%02d:%02d" of the logs.
std::string LocalTimeText(int64_t seconds);
// The address of the video-management service on the platform.
std::string CuServiceEndpoint(const std::string& address, int port, bool https);
// A URL for the logs: the "user:password@" it may carry becomes "***@".
std::string MaskedUrl(const std::string& url);
