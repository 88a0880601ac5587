// The preview notice's frame and the reading of the gateway's answer.
#include <gtest/gtest.h>

#include <string>

#include "PreviewNotice.h"
#include "codepage/codepage.h"

namespace {

// Builds a gateway answer: a 16-byte head of four magic bytes, a big-endian length and eight zero
// bytes, followed by the XML. The length is a parameter and not taken from xml, so a case can let
// it disagree with the body.
std::string Answer(const char* magic, int lengthField, const std::string& xml) {
  std::string frame(magic, 4);
  // Shifting an unsigned value gives negative fields defined bytes as well: -5 becomes FF FF FF FB
  // and 100000 becomes 00 01 86 A0.
  for (int shift : {24, 16, 8, 0}) frame += static_cast<char>((static_cast<unsigned>(lengthField) >> shift) & 0xFF);
  frame += std::string(8, '\0');
  return frame + xml;
}

std::string Status(const char* status) {
  return std::string("<?xml version=\"1.0\"?><Message><Pack type=\"QVPSP\"><QVPSPMessage><Status>") + status +
         "</Status></QVPSPMessage></Pack></Message>";
}

TEST(PreviewNoticeTest, FrameCarriesMagicLengthSequenceAndUtf8Body) {
  // The code goes in as GBK while the body is expected in UTF-8, so BuildXml has to convert it.
  const std::string gbkCode = codepage::Utf8ToGbk("设备1");
  const std::string xml = PreviewNotice::BuildXml(gbkCode, 7, 1);
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"encoding=\"UTF-8\"?><Message><DevId />", 0), 0u) << xml;
  EXPECT_NE(xml.find("<DevIndexCode>设备1</DevIndexCode>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Pack type=\"QVPSP\"><QVPSPMessage><Version>0.1</Version><Sequence>7</Sequence>"
                     "<CommandType>REQUEST</CommandType><Command>NOTICEPREVIEW</Command>"
                     "<Params><IsEnable>1</IsEnable></Params></QVPSPMessage></Pack></Message>"),
            std::string::npos)
      << xml;
  const std::string frame = PreviewNotice::BuildFrame(xml, 7);
  ASSERT_EQ(frame.size(), 512u);
  EXPECT_EQ(frame.substr(0, 4), "QVP$");
  const auto* b = reinterpret_cast<const unsigned char*>(frame.data());
  // The length field counts the 16 bytes of the head along with the body.
  EXPECT_EQ((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7], static_cast<int>(xml.size() + 16));
  EXPECT_EQ(b[11], 7);
  EXPECT_EQ(frame.substr(16, xml.size()), xml);
  EXPECT_EQ(frame[16 + xml.size()], '\0');
  // A body of 497 bytes and the head make 513, one more than the frame's 512; the result is empty,
  // not a truncated frame.
  EXPECT_TRUE(PreviewNotice::BuildFrame(std::string(497, 'x'), 1).empty());
}

TEST(PreviewNoticeTest, AnswersGiveTheirCodes) {
  // Status 200 becomes 0, 201 has a code of its own and 400 comes back unchanged. A missing status
  // and a head cut off after 6 bytes share 13109.
  struct Case {
    const char* name;
    std::string answer;
    int result;
  } cases[] = {
      {"200", Answer("QVP$", 16 + static_cast<int>(Status("200").size()), Status("200")), 0},
      {"201", Answer("QVP$", 16 + static_cast<int>(Status("201").size()), Status("201")), 13108},
      {"400", Answer("QVP$", 16 + static_cast<int>(Status("400").size()), Status("400")), 400},
      {"no magic", Answer("QVPX", 16 + static_cast<int>(Status("200").size()), Status("200")), -7},
      {"no status", Answer("QVP$", 40, "<Message><Pack/></Message>"), 13109},
      {"short head", std::string("QVP$\0\0", 6), 13109},
      // A length field beyond the bytes received reads what arrived.
      {"long length", Answer("QVP$", 100000, Status("200")), 0},
      {"length field past 2 GiB", Answer("QVP$", -5, Status("200")), 0},
  };
  for (const auto& c : cases) {
    std::string xml;
    EXPECT_EQ(PreviewNotice::ReadAnswer(c.answer.data(), static_cast<int>(c.answer.size()), xml), c.result) << c.name;
  }
}

}  // namespace
