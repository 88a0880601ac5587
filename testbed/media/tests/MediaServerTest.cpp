#include "testbed_media/MediaServer.h"

#include <gtest/gtest.h>

TEST(MediaServerTest, ListensOnAPortChosenAtRunTime) {
  testbed::MediaServer server;
  ASSERT_TRUE(server.Start(0));
  EXPECT_GT(server.Port(), 0);
  EXPECT_EQ(server.Url("/a"), "rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/a");
}
