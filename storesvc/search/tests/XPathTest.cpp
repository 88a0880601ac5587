#include <gtest/gtest.h>

#include <tinyxml.h>

#include "storesvc/xpath_processor.h"

using TinyXPath::xpath_processor;

namespace {

TiXmlElement* parse(TiXmlDocument& doc, const char* xml) {
  doc.Parse(xml, nullptr, TIXML_ENCODING_LEGACY);
  EXPECT_FALSE(doc.Error()) << xml;
  return doc.FirstChildElement();
}

// The "id" attribute of every selected element, in result order.
std::string selectIds(TiXmlElement* root, const char* expression) {
  xpath_processor processor(root, expression);
  std::string ids;
  const size_t count = processor.node_set_count();
  for (size_t i = 0; i < count; ++i) {
    TiXmlNode* node = processor.node_at(i);
    const char* id = node && node->ToElement() ? node->ToElement()->Attribute("id") : nullptr;
    ids += id ? id : "?";
  }
  return ids;
}

}  // namespace

// Results are grouped by parent: the B under R (2) comes before the Bs inside
// A (1, 3), although A stands earlier in the document, and B 4 inside B 2
// comes last.
TEST(XPath, ByParentOrder) {
  TiXmlDocument doc;
  TiXmlElement* root = parse(doc, "<R id='r'><A id='a'><B id='1'/><C><B id='3'/></C></A><B id='2'><B id='4'/></B></R>");
  EXPECT_EQ(selectIds(root, "//B"), "2134");
  EXPECT_EQ(selectIds(root, "//R"), "r");  // the root element itself, through the document
  EXPECT_EQ(selectIds(root, "//*"), "ra21?34");  // C has no id
  EXPECT_EQ(selectIds(root, "  //  B  "), "2134");
}

TEST(XPath, NamesAreCaseSensitiveAndAttributesNeverSelected) {
  TiXmlDocument doc;
  TiXmlElement* root = parse(doc, "<R PlayURL='x'><playurl id='1'/><PlayURL id='2'>t</PlayURL></R>");
  EXPECT_EQ(selectIds(root, "//PlayURL"), "2");
  EXPECT_EQ(selectIds(root, "//Missing"), "");
}

// Operator, axis and node-type words are not names; "text" only when "(" follows.
TEST(XPath, ReservedWords) {
  TiXmlDocument doc;
  TiXmlElement* root = parse(doc, "<R><node id='n'/><child id='c'/><or id='o'/><text id='t'/><comment id='m'/></R>");
  for (const char* e : {"//node", "//child", "//or", "//comment", "//text()", "//text ()", "//descendant-or-self"}) {
    xpath_processor processor(root, e);
    EXPECT_EQ(processor.node_set_count(), 0u) << e;
    EXPECT_EQ(processor.error(), xpath_processor::syntax_error) << e;
  }
  EXPECT_EQ(selectIds(root, "//text"), "t");
}

TEST(XPath, UnsupportedExpressionsEndAsErrors) {
  TiXmlDocument doc;
  TiXmlElement* root = parse(doc, "<R><A id='1'/></R>");
  for (const char* e : {"", "/A", "//", "//A/B", "//A[1]", "//a:b", "count(//A)", "//A | //B", "//1A", "///A"}) {
    xpath_processor processor(root, e);
    EXPECT_EQ(processor.node_set_count(), 0u) << e;
    EXPECT_EQ(processor.node_at(0), nullptr) << e;
    EXPECT_NE(processor.error(), xpath_processor::no_error) << e;
  }
  const std::string withZero("//A\0B", 5);
  EXPECT_EQ(selectIds(root, withZero.c_str()), "1");  // the text ends at its zero
}

TEST(XPath, NoContext) {
  TiXmlDocument doc;
  parse(doc, "<R><A/></R>");
  for (xpath_processor* p : {new xpath_processor(nullptr, "//A"), new xpath_processor(doc.FirstChildElement(), nullptr),
                             new xpath_processor(&doc, "//A")}) {
    EXPECT_EQ(p->node_set_count(), 0u);
    EXPECT_EQ(p->node_at(0), nullptr);
    EXPECT_EQ(p->error(), xpath_processor::execution_error);
    delete p;
  }
}

// Changing text values under one processor's result does not disturb another's.
TEST(XPath, TwoProcessorsOverOneDocument) {
  TiXmlDocument doc;
  TiXmlElement* root = parse(doc, "<R><U id='1'>a</U><S><U id='2'>b</U></S></R>");
  xpath_processor first(root, "//U");
  ASSERT_EQ(first.node_set_count(), 2u);
  first.node_at(0)->FirstChild()->SetValue("changed");
  first.node_at(1)->FirstChild()->SetValue("changed too");
  xpath_processor second(root, "//U");
  EXPECT_EQ(second.node_set_count(), 2u);
  EXPECT_EQ(first.node_at(5), nullptr);
  EXPECT_EQ(first.node_set_count(), 2u);  // evaluated once
}

// Letters of the name rule: bytes 0xC0 to 0xFF except 0xD7 and 0xF7 start a
// name, and 0xB7 may follow inside one.
TEST(XPath, NameBytes) {
  TiXmlDocument doc;
  TiXmlElement* root = parse(doc, "<R><\xc0\xb7x id='1'/></R>");
  EXPECT_EQ(selectIds(root, "//\xc0\xb7x"), "1");
  xpath_processor times(root, "//\xd7x");
  EXPECT_EQ(times.node_set_count(), 0u);
}
