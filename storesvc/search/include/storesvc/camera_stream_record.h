// One stream of a storage device, texts in code page 936.
#pragma once

#include <cstdint>
#include <string>

namespace storesvc {

// Plain value record that camera_stream_list stores beside a separate channel number, so channelno
// here is not that pair's key. Numbers start at 0, viavtdu at false and texts empty, which leaves
// an unfilled field indistinguishable from one answered so.
struct camera_stream_record {
  std::string cameraindexcode;
  int32_t cameraid = 0;
  std::string cameraname;
  int32_t zoneid = 0;
  std::string deviceindexcode;
  int32_t deviceid = 0;
  std::string devicename;
  std::string deviceip;
  int32_t deviceport = 0;
  std::string deviceusername;
  std::string devicepassword;
  std::string manufacturertype;
  std::string devicetypecode;
  int32_t channelno = 0;
  int32_t streamport = 0;
  int32_t streamtype = 0;
  std::string streamlinktype;
  bool viavtdu = false;
  std::string vtduhost;
  std::string deviceextcode;
  std::string deviceextsubcode;
  std::string deviceextinfo;
};

}  // namespace storesvc
