// The case-resource text of the older tool service: its exact form, and
// server values that would break a JSON document.
#include <gtest/gtest.h>

#include <string>

#include <json/json.h>

#include "pictures/CaseDocuments.h"

namespace {

TEST(CaseResourceText, ClipAndPictureKeepTheirFieldsOrderAndSpacing) {
  EXPECT_EQ(BuildCaseResourceText(1, 1700000000, 1700000030, 4096, "f-1", "2023-11-15 06:13:20", "120.15", "30.28"),
            "{\"startTime\":\"1700000000\",\"fileSize\":\"4096\",\"fileId\":\"f-1\", \"endTime\":\"1700000030\","
            "\"resourceTime\":\"2023-11-15 06:13:20\", \"lon\":\"120.15\", \"lat\":\"30.28\"}");
  EXPECT_EQ(BuildCaseResourceText(0, 0, 0, 77, "f-2", "2023-11-15 06:13:20", "120.15", "30.28"),
            "{\"fileSize\":\"77\",\"fileId\":\"f-2\",\"resourceTime\":\"2023-11-15 06:13:20\", \"lon\":\"120.15\", "
            "\"lat\":\"30.28\"}");
}

TEST(CaseResourceText, ServerValuesStayTheirOwnFieldWhateverTheyHold) {
  const std::string longId(5000, 'a');
  const struct {
    std::string fileId, longitude;
  } cases[] = {
      {"x\",\"fileSize\":\"0", "120.15"},      // would override another field
      {"back\\slash\"", "1\"2"},              // would end the string early
      {"line\nbreak\ttab\x01", "120.15"},     // control characters
      {longId, "120.15"},                     // past any fixed buffer
  };
  for (int kind : {0, 1}) {
    for (const auto& c : cases) {
      const std::string text = BuildCaseResourceText(kind, 1, 2, 3, c.fileId, "t", c.longitude, "30");
      Json::Value root;
      Json::CharReaderBuilder builder;
      std::string errors;
      std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
      ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << text << errors;
      EXPECT_EQ(root["fileId"].asString(), c.fileId);
      EXPECT_EQ(root["fileSize"].asString(), "3");
      EXPECT_EQ(root["lon"].asString(), c.longitude);
      EXPECT_EQ(root.size(), kind == 1 ? 7u : 5u);
    }
  }
}

}  // namespace
