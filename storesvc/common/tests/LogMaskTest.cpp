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

// What a hostile or careless document puts around a secret: nothing of it
// reaches the line.
TEST(LogMask, SecretsHiddenInsideMarkupAndBrokenDocuments) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<r><password><!-- note -->s3cret</password></r>", "<r><password>******</password></r>"},
      {"<r><DevicePassword><![CDATA[a]]>s3cret</DevicePassword></r>", "<r><DevicePassword>******</DevicePassword></r>"},
      {"<r><pwd>a<!--x--><b>s3cret</b></pwd><Ip>1</Ip></r>", "<r><pwd>******</pwd><Ip>1</Ip></r>"},
      {"<r><pwd><a x=\"</pwd>\"/>s3cret</pwd></r>", "<r><pwd>******</pwd></r>"},
      {"<r><a pwd=s3cret/><a token=s3cret x=\"1\"/></r>", "<r><a pwd=******/><a token=****** x=\"1\"/></r>"},
      // A failed parse keeps nothing after a secret-named tag.
      {"<Guid>g</Guid><DevicePassword a=\"1\">s3cret</DevicePassword", "<Guid>g</Guid><DevicePassword******"},
      {"<x><DevicePassword s3cret", "<x><DevicePassword******"},
      {"<x><password>a</b>s3cret", "<x><password>******"},
      // Unescaped passwords holding URL delimiters.
      {"<PlayURL>rtsp://admin:pa/s3cret@10.0.0.5:554/a</PlayURL>", "<PlayURL>rtsp://******@10.0.0.5:554/a</PlayURL>"},
      {"rtsp://admin:p?s3#cret@h/x", "rtsp://******@h/x"},
      {"rtsp://10.0.0.5:554/s3cret@b", "rtsp://10.0.0.5:554/s3cret@b"},
  };
  for (const auto& c : cases) {
    const std::string masked = maskSecretsForLog(c.in);
    EXPECT_EQ(masked, c.out) << c.in;
  }
}

// A password tag as a reader of the log recognises it, though the parser
// would not take it for an element: blanks after "<", any case, attributes,
// a tag or element left open, the escaped spellings of a query text carried
// inside another document.
TEST(LogMask, PasswordTagsInEverySpelling) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<DeviceInfo>< DevicePassword>s3cret</DevicePassword><DeviceIp>1</DeviceIp></DeviceInfo>",
       "<DeviceInfo>< DevicePassword>******</DevicePassword><DeviceIp>1</DeviceIp></DeviceInfo>"},
      {"<r><  DevicePassword  >s3cret< /DevicePassword ><Ip>1</Ip></r>",
       "<r><  DevicePassword  >******< /DevicePassword ><Ip>1</Ip></r>"},
      {"<r><\tdevicepassword>s3cret</ DEVICEPASSWORD></r>", "<r><\tdevicepassword>******</ DEVICEPASSWORD></r>"},
      {"<r><DEVICEPASSWORD>s3cret</DEVICEPASSWORD></r>", "<r><DEVICEPASSWORD>******</DEVICEPASSWORD></r>"},
      {"<r>< DevicePassword type=\"plain\">s3cret</DevicePassword></r>", "<r>< DevicePassword******>******</DevicePassword></r>"},
      {"<Guid>g</Guid>< DevicePassword>s3cret", "<Guid>g</Guid>< DevicePassword>******"},
      {"<Guid>g</Guid>< DevicePassword s3cret", "<Guid>g</Guid>< DevicePassword******"},
      {"< DevicePassword s3cret>rest", "< DevicePassword******>******"},
      {"<queryInfo>&lt;DevicePassword&gt;s3cret&lt;/DevicePassword&gt;&lt;DeviceIp&gt;1&lt;/DeviceIp&gt;</queryInfo>",
       "<queryInfo>&lt;DevicePassword&gt;******&lt;/DevicePassword&gt;&lt;DeviceIp&gt;1&lt;/DeviceIp&gt;</queryInfo>"},
      {"&lt;DevicePassword&gt;s3cret", "&lt;DevicePassword&gt;******"},
      {"&LT;DevicePassword&GT;s3cret&LT;/DevicePassword&GT;", "&LT;DevicePassword&GT;******&LT;/DevicePassword&GT;"},
      {"&lt;devicepassword enc=&quot;0&quot;&gt;s3cret&lt;/devicepassword&gt;",
       "&lt;devicepassword******&gt;******&lt;/devicepassword&gt;"},
      {"&lt; DevicePassword &gt;s3cret&lt;/ DevicePassword&gt;x", "&lt; DevicePassword &gt;******&lt;/ DevicePassword&gt;x"},
      {"&#60;DevicePassword&#62;s3cret&#60;/DevicePassword&#62;", "&#60;DevicePassword&#62;******&#60;/DevicePassword&#62;"},
      {"&#x3C;DevicePassword&#x3E;s3cret&#x3C;/DevicePassword&#x3E;",
       "&#x3C;DevicePassword&#x3E;******&#x3C;/DevicePassword&#x3E;"},
      {"&amp;lt;DevicePassword&amp;gt;s3cret&amp;lt;/DevicePassword&amp;gt;",
       "&amp;lt;DevicePassword&amp;gt;******&amp;lt;/DevicePassword&amp;gt;"},
      {"< DevicePassword>s3cret&lt;/DevicePassword&gt;rest", "< DevicePassword>******&lt;/DevicePassword&gt;rest"},
      {"&lt;Device password=&quot;s3cret&quot;/&gt;", "&lt;Device password=&quot;******&quot;/&gt;"},
      // Nothing secret: left as it is.
      {"&lt;DevicePassword/&gt;&lt;DeviceIp&gt;1&lt;/DeviceIp&gt;", "&lt;DevicePassword/&gt;&lt;DeviceIp&gt;1&lt;/DeviceIp&gt;"},
      {"< DevicePassword />< DeviceIp>1", "< DevicePassword />< DeviceIp>1"},
      {"1 < 2 & 3 &lt; 4 &amp; < >", "1 < 2 & 3 &lt; 4 &amp; < >"},
      {"&lt;DeviceIp&gt;10.0.0.5&lt;/DeviceIp&gt;", "&lt;DeviceIp&gt;10.0.0.5&lt;/DeviceIp&gt;"},
  };
  for (const auto& c : cases) EXPECT_EQ(maskSecretsForLog(c.in), c.out) << c.in;
}
