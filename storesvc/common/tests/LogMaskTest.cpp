#include <gtest/gtest.h>

#include "storesvc/LogMask.h"

using namespace storesvc;

TEST(LogMask, SecretsInDocumentsAndUrls) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<DeviceInfo><DevicePassword>s3cret</DevicePassword><DeviceIp>1.2.3.4</DeviceIp></DeviceInfo>",
       "<DeviceInfo><DevicePassword>******</DevicePassword><DeviceIp>1.2.3.4</DeviceIp></DeviceInfo>"},
      {"<PargossServer><pargossPassword>pw</pargossPassword></PargossServer>",
       "<PargossServer><pargossPassword>******</pargossPassword></PargossServer>"},
      {"<a envrPassword='x y' name=\"n\"/><password><![CDATA[p<w]]></password>",
       "<a envrPassword='******' name=\"n\"/><password><![CDATA[******]]></password>"},
      {"<DevicePassword></DevicePassword><DevicePassword/>", "<DevicePassword></DevicePassword><DevicePassword/>"},
      {"<PlayURL>rtsp://admin:12345@10.0.0.5:554/a?x=1</PlayURL>", "<PlayURL>rtsp://******@10.0.0.5:554/a?x=1</PlayURL>"},
      {"rtsp://10.0.0.5:554/a@b", "rtsp://10.0.0.5:554/a@b"},
      {"/file/x?vodip=1&amp;pwd=abc&amp;t=1", "/file/x?vodip=1&amp;pwd=******&amp;t=1"},
      {"<Guid>camera-1</Guid> broken <DevicePassword>cut", "<Guid>camera-1</Guid> broken <DevicePassword>******"},
      {"<sessionid>abc</sessionid>", "<sessionid>******</sessionid>"},
      {"plain text", "plain text"},
  };
  for (const auto& c : cases) EXPECT_EQ(maskSecretsForLog(c.in), c.out) << c.in;
}
