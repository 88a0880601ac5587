// The login client's request against a page that redirects slowly: its
// time-out is one deadline for the request and every redirect it follows.
#include <gtest/gtest.h>

#include <soaptestbed/RawHttpServer.h>

#include "SimpleHttpClient.h"

namespace {

TEST(SimpleHttpClient, TheTimeOutCoversEveryRedirectTogether) {
  // Each answer trickles in over about 1.2 s and points back at the page.
  soaptestbed::RawHttpServer server("HTTP/1.1 302 Found\r\nLocation: /page\r\nContent-Length: 0\r\n\r\n");
  server.SetTrickle(20);
  ASSERT_TRUE(server.Start());
  pellwick::SimpleHttpClient client("GET", server.Url("/page"), 2);
  EXPECT_FALSE(client.perform(false));
  // Two seconds hold the first answer and part of the second; a time-out
  // that restarted at every redirect would follow all ten of them.
  EXPECT_LE(server.RequestCount(), 2u);
}

}  // namespace
