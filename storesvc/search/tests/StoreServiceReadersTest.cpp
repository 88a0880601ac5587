// The readers of the unified storage-service handle.
#include <gtest/gtest.h>

#include "storesvc/storeservice_manage.h"

using storesvc::storeservice_manage;

namespace {

// The elements shared by the search rows. It leaves out recTypes so that each row can add its own
// or show the failure without it, and its netzone of 4 is what the loop expects from every
// successful read.
const std::string kSearchBase =
    "<cameraindexcode>c</cameraindexcode><netzone>4</netzone><beginTime>b</beginTime><endTime>e</endTime>";

TEST(StoreServiceReaders, CameraSearchConditions) {
  // The direct flag follows from the presence of storeDeivceInfo or storeDeviceType, even when the
  // element is empty. The last row has recTypes but no camera index code or times, and is refused.
  struct Case {
    std::string body;
    bool ok;
    bool direct;
    std::string streamIp;
    int streamPort;
  } cases[] = {
      {kSearchBase + "<recTypes><recType>1</recType><recType>1</recType></recTypes>", true, false, "", 0},
      {kSearchBase, false, false, "", 0},  // recTypes is required
      {kSearchBase + "<recTypes/><storeDeivceInfo/>", true, true, "", 0},
      {kSearchBase + "<recTypes/><storeDeviceType>5</storeDeviceType>", true, true, "", 0},
      {kSearchBase + "<recTypes/><StreamIp>10.1.1.1</StreamIp><StreamPort>0</StreamPort>", true, false, "10.1.1.1", 0},
      {"<netzone>4</netzone><recTypes/>", false, false, "", 0},
  };
  for (const auto& c : cases) {
    storesvc::storeservice_search_param p;
    std::string streamIp;
    // Starts at a value that no row expects. In the row with StreamPort 0, the check can therefore
    // tell a port that was really read as 0 from one that was never written.
    int streamPort = -7;
    bool direct = false;
    const bool ok =
        storeservice_manage::_parseSearchUrlXml("<QueryCondition>" + c.body + "</QueryCondition>", p, streamIp,
                                                streamPort, direct);
    EXPECT_EQ(ok, c.ok) << c.body;
    // After a refused text the outputs carry no promise, so only the return value is checked.
    if (!ok) continue;
    EXPECT_EQ(direct, c.direct) << c.body;
    EXPECT_EQ(streamIp, c.streamIp) << c.body;
    EXPECT_EQ(p.netzone, 4);
    // The port is compared only where the row gives a stream address. Without one, nothing is
    // asserted about it.
    if (!c.streamIp.empty()) {
      EXPECT_EQ(streamPort, c.streamPort);
    }
  }
  // A separate read, because the table above does not look at the recorded types.
  storesvc::storeservice_search_param p;
  std::string ip;
  int port = 0;
  bool direct = false;
  ASSERT_TRUE(storeservice_manage::_parseSearchUrlXml(
      "<QueryCondition>" + kSearchBase + "<recTypes><recType>3</recType><recType>3</recType></recTypes></QueryCondition>", p,
      ip, port, direct));
  EXPECT_EQ(p.recTypes, (std::vector<uint32_t>{3, 3}));  // duplicates kept in order
}

TEST(StoreServiceReaders, OtherConditions) {
  storesvc::storeservice_stream_query_param stream;
  ASSERT_TRUE(storeservice_manage::_parseCameraStreamXml(
      "<GetCameraStream><StoreDeviceType/><StoreDeviceIp>i</StoreDeviceIp><StoreDevicePort>8</StoreDevicePort>"
      "<StoreDeviceUserName>u</StoreDeviceUserName><StoreDevicePassWord>p</StoreDevicePassWord>"
      "<StoreDeviceIndexCode>x</StoreDeviceIndexCode><StoreDeviceName>n</StoreDeviceName></GetCameraStream>",
      stream));
  EXPECT_EQ(stream.storeDeviceType, 51);  // an empty type keeps the default
  // The type alone is not enough: the other device fields are missing, so the read fails.
  EXPECT_FALSE(storeservice_manage::_parseCameraStreamXml("<GetCameraStream><StoreDeviceType>1</StoreDeviceType>"
                                                          "</GetCameraStream>",
                                                          stream));
  storesvc::storeservice_lock_param lock;
  // Unlike the camera search, the lock condition may come without recTypes, and the list then
  // stays empty.
  EXPECT_TRUE(storeservice_manage::_parseLockRecordXml(
      "<LockRecordCondition><cameraindexcode>c</cameraindexcode><beginTime>b</beginTime><endTime>e</endTime>"
      "<expiretime>x</expiretime></LockRecordCondition>",
      lock));
  EXPECT_TRUE(lock.recTypes.empty());
  storesvc::storeservice_unlock_param unlock;
  // An empty LockRecordCondition must not pass as an unlock request.
  EXPECT_FALSE(storeservice_manage::_parseUnlockRecordXml("<LockRecordCondition/>", unlock));
  storesvc::storeservice_pcnvr_param pcnvr;
  std::string ip;
  int port = 0;
  // The begin time of 5000000000 lies above 4294967295, the largest unsigned 32-bit value, so a
  // narrower read would change it. The text has no netzone, which is optional here and stays 0.
  ASSERT_TRUE(storeservice_manage::_parsePcnvrSearchXml(
      "<QueryCondition><cameraindexcode>c</cameraindexcode><beginTime>5000000000</beginTime>"
      "<endTime>-5</endTime><recTypes/></QueryCondition>",
      pcnvr, ip, port));
  EXPECT_EQ(pcnvr.begin, 5000000000LL);  // times are read whole, not as 32 bits
  EXPECT_EQ(pcnvr.end, -5);
  EXPECT_EQ(pcnvr.netzone, 0);
  storesvc::storeservice_monthly_param monthly;
  // Month is missing, and a year alone does not make a monthly query.
  EXPECT_FALSE(storeservice_manage::_parseMonthlyXml("<QueryCondition><cameraindexcode>c</cameraindexcode>"
                                                     "<Year>2014</Year></QueryCondition>",
                                                     monthly));
  storesvc::storeservice_manual_param manual;
  EXPECT_FALSE(storeservice_manage::_parseManualRecordXml("not xml", manual));
}

}  // namespace
