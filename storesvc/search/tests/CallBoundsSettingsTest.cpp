// The settings of the call bounds as every SOAP context of the library
// reads them: whole numbers above 0 are taken, anything else keeps the
// default.
#include <gtest/gtest.h>

#include <cstdlib>

#include "storesvc/SearchSoapContext.h"

using namespace storesvc;

TEST(CallBoundsSettings, WholeNumbersAboveZeroOrTheDefaults) {
  struct Case {
    const char* value;  // nullptr: unset
    int timeout;
    unsigned long long maxBytes;
  } cases[] = {
      {nullptr, kDefaultTransferTimeoutSeconds, kDefaultMaxAnswerBytes},
      {"", kDefaultTransferTimeoutSeconds, kDefaultMaxAnswerBytes},
      {"7", 7, 7},
      {"0", kDefaultTransferTimeoutSeconds, kDefaultMaxAnswerBytes},
      {"-5", kDefaultTransferTimeoutSeconds, kDefaultMaxAnswerBytes},
      {" 5", kDefaultTransferTimeoutSeconds, kDefaultMaxAnswerBytes},
      {"12x", kDefaultTransferTimeoutSeconds, kDefaultMaxAnswerBytes},
      {"abc", kDefaultTransferTimeoutSeconds, kDefaultMaxAnswerBytes},
      {"4294967296", kDefaultTransferTimeoutSeconds, 4294967296ull},  // beyond a time-out, not beyond a size
      {"99999999999999999999999", kDefaultTransferTimeoutSeconds, kDefaultMaxAnswerBytes},
  };
  for (const Case& c : cases) {
    if (c.value == nullptr) {
      unsetenv(kTransferTimeoutSetting);
      unsetenv(kMaxAnswerSetting);
    } else {
      setenv(kTransferTimeoutSetting, c.value, 1);
      setenv(kMaxAnswerSetting, c.value, 1);
    }
    SearchSoapContext context;  // every context applies them when it is made
    EXPECT_EQ(context.proxy.soap->transfer_timeout, c.timeout) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(context.proxy.soap->recv_maxlength, c.maxBytes) << (c.value ? c.value : "(unset)");
  }
  unsetenv(kTransferTimeoutSetting);
  unsetenv(kMaxAnswerSetting);
}
