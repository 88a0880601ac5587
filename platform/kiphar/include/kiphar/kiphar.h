// Hex digests of texts (in place of the platform's digest library).
#pragma once

// Writes the lower-case hexadecimal digest of the bytes of `input` (a
// zero-terminated text), terminated, into `out` of `outSize` bytes.
// `algorithm` is "md5" or "sha256" (any OpenSSL digest name works). 0 on
// success; -1 for an unknown algorithm, a null argument or a buffer too
// small for the digest (then `out` holds "" when it has room for it).
int SSL_Digest(const char* algorithm, const char* input, char* out, int outSize);
