#include <gtest/gtest.h>

#include "storesvc/QueryTexts.h"

using namespace storesvc;

TEST(QueryTexts, BuildersPrintTheDefaultLayout) {
  EXPECT_EQ(buildQueryLimitInfoXml(5),
            "<querylimitinfo>\n    <stripnumber>\n        <number>5</number>\n    </stripnumber>\n</querylimitinfo>\n");
  EXPECT_EQ(buildQueryExtInfoXml(5), "<queryextinfo>\n    <passbackplan>5</passbackplan>\n</queryextinfo>\n");
  EXPECT_EQ(buildPassbackPlanXml(5), "<extinfo>\n    <passbackplan>5</passbackplan>\n</extinfo>\n");
  EXPECT_EQ(buildPassbackPlanXml(0), "<extinfo>\n    <passbackplan>0</passbackplan>\n</extinfo>\n");
  EXPECT_NE(buildQueryLimitInfoXml(-1).find("        <number>-1</number>\n"), std::string::npos);
}

TEST(QueryTexts, EncodeQueryText) {
  struct Case {
    std::string in, out;
  } cases[] = {{"abc", "YWJj_encry"}, {"", "_encry"}, {"<a/>", "PGEvPg==_encry"}};
  for (auto c : cases) {
    encodeQueryText(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}
