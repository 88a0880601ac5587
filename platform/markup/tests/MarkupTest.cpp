/*
 * Checks CMarkup through its public calls: forward searches, text in two encodings, building and
 * reloading a document, and rejected input. A CMarkup object keeps a current element and a
 * separate child position, and the find, add and step calls move them, so an expectation rests on
 * the calls above it in the same test. Reordering statements inside a test therefore changes what
 * they check.
 */
#include "markup/Markup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "codepage/codepage.h"

namespace {
const char* kDoc =
    "<Config><A>1</A><B k=\"v\">2</B><A>3</A><C><D>x</D></C></Config>";
}

// The search goes forward from the last element found at a level; a miss
// keeps the position. A "first child named X" search would find A=1 again
// and would see B after A=3.
TEST(Markup, ForwardSearchAmongSiblings) {
  CMarkup xml(kDoc);
  ASSERT_TRUE(xml.FindElem("Config"));
  ASSERT_TRUE(xml.IntoElem());
  ASSERT_TRUE(xml.FindElem("B"));
  EXPECT_EQ(xml.GetAttrib("k"), "v");
  ASSERT_TRUE(xml.FindElem("A"));
  EXPECT_EQ(xml.GetData(), "3");
  EXPECT_FALSE(xml.FindElem("B"));  // B stands before: not seen
  EXPECT_EQ(xml.GetData(), "3");    // and the position is kept
  EXPECT_FALSE(xml.FindElem("A"));
  ASSERT_TRUE(xml.FindElem("C"));
  ASSERT_TRUE(xml.IntoElem());
  ASSERT_TRUE(xml.FindElem("D"));
  EXPECT_EQ(xml.GetData(), "x");
  ASSERT_TRUE(xml.OutOfElem());
  EXPECT_EQ(xml.GetTagName(), "C");
  ASSERT_TRUE(xml.OutOfElem());
  EXPECT_EQ(xml.GetTagName(), "Config");
  EXPECT_FALSE(xml.OutOfElem());
  // ResetPos puts the search back before the root, so a FindElem without a name finds Config
  // again. The child position starts afresh too: the first search for A gives 1, the second goes
  // on to 3, and B is then behind it.
  xml.ResetPos();
  EXPECT_TRUE(xml.FindElem());
  EXPECT_TRUE(xml.FindChildElem("A"));
  EXPECT_TRUE(xml.FindChildElem("A"));
  EXPECT_EQ(xml.GetChildData(), "3");
  EXPECT_FALSE(xml.FindChildElem("B"));
  EXPECT_EQ(xml.GetChildData(), "3");
}

// Reading must not convert the text: the GBK title comes back as the same GBK bytes, and the UTF-8
// title as UTF-8. The second document also starts with a byte order mark, which must not hinder
// the search for the root.
TEST(Markup, GbkAndUtf8DocumentsKeepTheirBytes) {
  const std::string gbkName = codepage::Utf8ToGbk("平台播放器");
  CMarkup gbk("<?xml version=\"1.0\" encoding=\"GB2312\"?><Logo><Title>" + gbkName + "</Title></Logo>");
  ASSERT_TRUE(gbk.FindElem("Logo"));
  ASSERT_TRUE(gbk.FindChildElem("Title"));
  EXPECT_EQ(gbk.GetChildData(), gbkName);

  CMarkup utf8("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><Logo><Title>平台播放器</Title></Logo>");
  ASSERT_TRUE(utf8.FindElem("Logo"));
  ASSERT_TRUE(utf8.FindChildElem("Title"));
  EXPECT_EQ(utf8.GetChildData(), "平台播放器");
}

TEST(Markup, BuildSaveAndLoad) {
  CMarkup xml;
  ASSERT_TRUE(xml.AddElem("Root"));
  EXPECT_FALSE(xml.AddElem("Second"));  // one root only
  // The markup characters in this value must survive the round trip: the file has to hold them
  // escaped, and GetData has to give the plain text back after Load.
  ASSERT_TRUE(xml.AddChildElem("Name", "a&b<c>"));
  ASSERT_TRUE(xml.AddChildElem("Port", "80"));
  ASSERT_TRUE(xml.IntoElem());  // the child position becomes the main one
  EXPECT_EQ(xml.GetTagName(), "Port");
  ASSERT_TRUE(xml.SetData("8080"));
  ASSERT_TRUE(xml.SetAttrib("https", "1"));
  // Port is the current element inside Root here, so the new element becomes its sibling; the
  // one-root limit applies to the top level.
  ASSERT_TRUE(xml.AddElem("Last", "z"));

  // The process id keeps test processes running at the same time from sharing a file.
  auto path = std::filesystem::temp_directory_path() / ("markup_" + std::to_string(getpid()) + ".xml");
  ASSERT_TRUE(xml.Save(path.string()));
  CMarkup back;
  ASSERT_TRUE(back.Load(path.string()));
  // The loaded document lives in memory, so the file can go before the checks, and a failing
  // ASSERT below leaves nothing behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(back.FindElem("Root"));
  ASSERT_TRUE(back.IntoElem());
  ASSERT_TRUE(back.FindElem());
  EXPECT_EQ(back.GetTagName(), "Name");
  EXPECT_EQ(back.GetData(), "a&b<c>");
  ASSERT_TRUE(back.FindElem());
  EXPECT_EQ(back.GetData(), "8080");
  EXPECT_EQ(back.GetAttrib("https"), "1");
  ASSERT_TRUE(back.FindElem());
  EXPECT_EQ(back.GetTagName(), "Last");
  // Removing the current element moves the position to the sibling before it, here from Last to
  // Port.
  ASSERT_TRUE(back.RemoveElem());
  EXPECT_EQ(back.GetTagName(), "Port");
}

TEST(Markup, BrokenOrMissingDocument) {
  CMarkup xml;
  EXPECT_FALSE(xml.SetDoc("<a><b></a>"));
  EXPECT_FALSE(xml.GetError().empty());
  EXPECT_FALSE(xml.FindElem());
  // A failed Load leaves no element to stand on, so IntoElem fails and GetData gives an empty
  // string.
  EXPECT_FALSE(xml.Load("/nonexistent/file.xml"));
  EXPECT_FALSE(xml.IntoElem());
  EXPECT_EQ(xml.GetData(), "");
}
