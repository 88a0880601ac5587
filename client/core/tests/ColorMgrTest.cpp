/*
 * Checks the colours the shared colour manager returns for both skins, before and after its tables
 * are filled; ids or modes without an entry give white.
 */
#include <gtest/gtest.h>

#include "core/ColorMgr.h"

namespace {

// The manager is one per process, so it is released around each test to keep a skin or table from
// reaching the next one.
class ColorMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CColorMgr::ReleaseInstance();
    colors = CColorMgr::GetInstance();
  }
  void TearDown() override { CColorMgr::ReleaseInstance(); }
  CColorMgr* colors = nullptr;
};

}  // namespace

TEST_F(ColorMgrTest, BothSkinsAndUnknownIds) {
  for (int id : {-1, 0, 12, 17}) EXPECT_EQ(colors->GetColor(id), 0xFFFFFFu) << "before the tables, id " << id;
  colors->InitColorTable();
  struct Case {
    int mode;
    int id;
    COLORREF colour;
  } cases[] = {
      {1, 0, 0x1E1E1E}, {1, 1, 0xFFDE00}, {1, 11, 0x7F6C4E}, {1, 12, 0x050303}, {1, 17, 0x0B0CA4},
      {0, 0, 0xFFFFFF}, {0, 3, 0xCC6600}, {0, 12, 0x5B524C}, {0, 14, 0x03DFFF}, {0, 17, 0xABA29D},
      {1, 18, 0xFFFFFF}, {1, -1, 0xFFFFFF}, {0, 18, 0xFFFFFF}, {2, 0, 0xFFFFFF}, {2, 12, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    // Switching needs no second InitColorTable.
    colors->SetSkinMode(c.mode);
    EXPECT_EQ(colors->GetColor(c.id), c.colour) << "mode " << c.mode << " id " << c.id;
  }
}

TEST_F(ColorMgrTest, StartsWithTheDarkSkin) {
  colors->InitColorTable();
  EXPECT_EQ(colors->GetColor(12), 0x050303u);
  // The red, green and blue the time bar's pen gets from id 1.
  EXPECT_EQ(GetRValue(colors->GetColor(1)), 0);
  // COLORREF holds blue, green, red from the high byte down: 0xFFDE00 is blue 255, green 0xDE =
  // 222, red 0.
  EXPECT_EQ(GetGValue(colors->GetColor(1)), 222);
  EXPECT_EQ(GetBValue(colors->GetColor(1)), 255);
}
