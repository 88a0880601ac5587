// GDI handles are reused as the platform reuses them, so a client that
// makes and deletes objects for weeks never runs out, while a handle kept
// after its object was deleted still finds nothing.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "winapi/windows.h"

namespace {

TEST(GdiHandleTest, FreedHandlesComeBackWhileStaleOnesFindNothing) {
  // Ten objects alive at a time through 200 000 makes and deletes: the
  // handles keep to a few slots instead of counting up for ever.
  std::vector<HBRUSH> alive;
  std::set<uint32_t> slots;
  for (int i = 0; i < 200000; ++i) {
    HBRUSH b = CreateSolidBrush(RGB(i & 0xFF, 0, 0));
    ASSERT_NE(b, 0u) << "object " << i;
    slots.insert(b & 0xFFFFFu);
    alive.push_back(b);
    if (alive.size() > 10) {
      ASSERT_TRUE(DeleteObject(alive.front()));
      alive.erase(alive.begin());
    }
  }
  EXPECT_LE(slots.size(), 64u);
  for (HBRUSH b : alive) DeleteObject(b);

  // A deleted handle is stale, also after its slot is used again.
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  ASSERT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  HDC dc = CreateCompatibleDC(0);
  EXPECT_EQ(SelectObject(dc, pen), 0u);
  std::vector<HPEN> more;
  for (int i = 0; i < 100; ++i) more.push_back(CreatePen(PS_SOLID, 1, 0));
  for (HPEN p : more) EXPECT_NE(p, pen) << "a reused slot comes with a new handle";
  EXPECT_EQ(SelectObject(dc, pen), 0u);
  for (HPEN p : more) DeleteObject(p);
  DeleteDC(dc);
}

}  // namespace
