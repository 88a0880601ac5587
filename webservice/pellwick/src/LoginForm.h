// Pieces of the single-sign-on login form.
#pragma once

#include <string>

namespace pellwick {

// The strength grade the login page's script sends for a password: "0" to
// "3", or "" for an empty password.
std::string gradePasswordStrength(const std::string& password, const std::string& userName);

// Form encoding: ASCII letters and digits stay, every other byte becomes
// "%" and two upper-case hexadecimal digits.
std::string urlEncode(const std::string& value);

}  // namespace pellwick
