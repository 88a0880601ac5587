/*
 * Runs MaskedUrl over a table of URLs and checks that the text before the host's @ becomes ***,
 * with or without a scheme, while an @ in the query changes nothing.
 */
#include <gtest/gtest.h>

#include "TarrowenText.h"

namespace {

TEST(MaskedUrlTest, TheCredentialOfAUrlIsHidden) {
  const struct {
    const char* url;
    const char* logged;
  } cases[] = {
      {"rtsp://user:pw@10.0.0.5:554/cam-1?list=1", "rtsp://***@10.0.0.5:554/cam-1?list=1"},
      {"rtsp://user@10.0.0.5/cam-1", "rtsp://***@10.0.0.5/cam-1"},
      {"rtsp://10.0.0.5:554/cam-1?mail=a@b", "rtsp://10.0.0.5:554/cam-1?mail=a@b"},
      {"rtsp://10.0.0.5/cam-1", "rtsp://10.0.0.5/cam-1"},
      {"user:pw@host/x", "***@host/x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskedUrl(c.url), c.logged) << c.url;
}

}  // namespace
