// The MD5 digest of a file as 32 lower-case hexadecimal characters.
#pragma once

#include <string>

// "" when the file cannot be opened or the digest cannot be made.
std::string FileMd5(const std::string& path);
