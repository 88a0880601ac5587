#include <gtest/gtest.h>

#include "LogCapture.h"
#include "storesvc/IOperBase.h"

using namespace storesvc;

TEST(IOperBase, DefaultsAndStoredValuesUnchecked) {
  IOperBase base;
  EXPECT_EQ(base.linkType, 0);
  EXPECT_EQ(base.connectTimeOut, 6);
  EXPECT_EQ(base.sendTimeOut, 6);
  EXPECT_EQ(base.recvTimeOut, 30);
  EXPECT_FALSE(base.https);

  logtest::LogCapture log;
  EXPECT_EQ(base.setExcuteTimeOut(1, -2, -5, 0), 0);
  EXPECT_EQ(base.linkType, 1);
  EXPECT_EQ(base.connectTimeOut, -2);
  EXPECT_EQ(base.sendTimeOut, -5);
  EXPECT_EQ(base.recvTimeOut, 0);
  EXPECT_TRUE(log.has("TRACE", "IOperBase::setExcuteTimeOut> <linkType=1, connectTimeOut=-2, sendTimeOut=-5, recvTimeOut=0>"))
      << log.text();
}
