// The encrypted parameters of a launch request ("loginpwd", "appsecret"):
// an RSA block (PKCS#1 v1.5 padding) written as hexadecimal text.
//
// The private key is a setting of the installation, read only at the moment
// of decryption: the file "LaunchKey.xml" in the program's folder, or the
// file named by the environment variable KAVREL_LAUNCH_KEY_FILE. It holds
//   <LaunchKey><Modulus>hex</Modulus><PrivateExponent>hex</PrivateExponent></LaunchKey>
// with the public exponent 65537 implied. The file must be readable by the
// program's user only; a file others may read is used but logged.
#pragma once

#include <openssl/types.h>

#include <string>

// The plain text of a hexadecimal RSA block, up to its first zero byte;
// empty (and a logged reason) when the text is too short, holds a character
// that is not a hex digit, no key is set or the block does not decrypt.
// Both letter cases are read; characters behind the block are ignored.
std::string DecryptLaunchSecret(const std::string& hexText);

// The key of the setting, or null (logged) when it is missing or broken.
EVP_PKEY* LoadLaunchKey();
void FreeLaunchKey(EVP_PKEY* key);

// 0 to 15 for the hex digits 0-9, a-f and A-F; 0 for any other character.
int HexDigitValue(char c);
