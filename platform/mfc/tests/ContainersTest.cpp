/*
 * Exercises the map, the string list and the time class through their MFC-style interfaces. Walks
 * start from a POSITION that each GetNext call moves on, and a null POSITION ends them or marks an
 * empty container. The time checks cross a leap day and convert to SYSTEMTIME and back.
 */
#include <gtest/gtest.h>

#include <set>

#include "mfc/CMapWordToPtr.h"
#include "mfc/CStringList.h"
#include "mfc/CTime.h"

namespace {

TEST(CMapTest, LookupSetRemoveAndWalk) {
  CMap<CString, const char*, int, int> map;
  map.SetAt("b", 2);
  map["a"] = 1;
  map.SetAt("c", 3);
  // Setting an existing key replaces its value instead of adding an entry, so the walk below must
  // see b=20 once.
  map.SetAt("b", 20);
  int v = 0;
  EXPECT_TRUE(map.Lookup("b", v));
  EXPECT_EQ(v, 20);
  EXPECT_FALSE(map.Lookup("z", v));
  EXPECT_TRUE(map.RemoveKey("a"));
  EXPECT_FALSE(map.RemoveKey("a"));
  // A hash map promises no order, so the pairs are gathered in a sorted set before they are
  // compared.
  std::set<std::string> seen;
  for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
    CString key;
    int value = 0;
    map.GetNextAssoc(pos, key, value);
    seen.insert(key.str() + "=" + std::to_string(value));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"b=20", "c=3"}));
  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(CMapTest, WordToPtrHoldsCallerPointers) {
  CMapWordToPtr map;
  int x = 5;
  map.SetAt(7, &x);
  void* p = nullptr;
  ASSERT_TRUE(map.Lookup(7, p));
  EXPECT_EQ(p, &x);
  EXPECT_EQ(map.GetCount(), 1);
}

TEST(CStringListTest, AddFindRemoveWalk) {
  CStringList list;
  list.AddTail("b");
  list.AddHead("a");
  POSITION c = list.AddTail("c");
  // The POSITION returned by AddTail stays usable as an insertion point, which makes the order a,
  // b, bb, c.
  list.InsertBefore(c, "bb");
  EXPECT_EQ(list.GetCount(), 4);
  std::string joined;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) joined += list.GetNext(pos).str();
  EXPECT_EQ(joined, "abbbc");
  POSITION found = list.Find("bb");
  ASSERT_NE(found, nullptr);
  list.RemoveAt(found);
  EXPECT_EQ(list.Find("bb"), nullptr);
  EXPECT_EQ(list.RemoveHead(), "a");
  EXPECT_EQ(list.GetTail(), "c");
  // With "bb" and "a" gone the list is b, c, so the zero-based index 1 is "c".
  EXPECT_EQ(list.GetAt(list.FindIndex(1)), "c");
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CTimeTest, FieldsFormatAndArithmetic) {
  CTime t(2024, 2, 29, 23, 59, 30);
  EXPECT_EQ(t.GetYear(), 2024);
  EXPECT_EQ(t.GetMonth(), 2);
  EXPECT_EQ(t.GetDay(), 29);
  // Days count from 1 for Sunday, which makes Thursday 5.
  EXPECT_EQ(t.GetDayOfWeek(), 5);  // a Thursday
  EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), "2024-02-29 23:59:30");
  // 23:59:30 plus 45 seconds passes midnight by 15 seconds, and the day after 29 February is 1
  // March.
  CTime later = t + CTimeSpan(0, 0, 0, 45);
  EXPECT_EQ(later.Format("%Y-%m-%d %H:%M:%S"), "2024-03-01 00:00:15");
  EXPECT_EQ((later - t).GetTotalSeconds(), 45);
  EXPECT_TRUE(t < later);
  SYSTEMTIME st{};
  ASSERT_TRUE(later.GetAsSystemTime(st));
  EXPECT_EQ(CTime(st), later);
  // The GMT form is used so that the expected text does not depend on the machine's time zone.
  EXPECT_EQ(CTime(1700000000).FormatGmt("%Y-%m-%d %H:%M:%S"), "2023-11-14 22:13:20");
}

}  // namespace
