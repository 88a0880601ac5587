// Documents nested beyond any real query or answer: refused before the
// recursive parser sees them, on any thread's stack.
#include <gtest/gtest.h>
#include <pthread.h>
#include <tinyxml.h>

#include <functional>
#include <string>

#include "storesvc/LogMask.h"
#include "storesvc/PlayUrlRewrite.h"
#include "storesvc/XmlText.h"
#include "storesvc/search_record.h"

using namespace storesvc;

namespace {

std::string nested(size_t depth, const std::string& inner = "x") {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "<a>";
  text += inner;
  for (size_t i = 0; i < depth; ++i) text += "</a>";
  return text;
}

// Every reader of outside documents, the rewrite and the log masking; true
// when none of them accepted the document.
bool allRefuse(const std::string& text) {
  std::string ip, receive, a, b, result;
  int port = 0;
  query_record_param p1;
  query_record_param_ex p2;
  direct_query_record_param p3;
  direct_query_record_param_ex p4;
  query_record_param_ex p5;
  monthly_dis_param p6;
  pargoss_server_info p8;
  bool accepted = search_record::_parseUrlXml(text, p1, ip, port, receive) ||
                  search_record::_parseUrlXmlEx(text, p2, ip, port, receive) ||
                  search_record::_parseUrlXml(text, p3, ip, port) || search_record::_parseUrlXmlEx(text, p4, ip, port) ||
                  search_record::_parseFindRecordXmlEx(text, p5) || search_record::_parseMonthlyDisInfoXml(text, p6) ||
                  search_record::_parseQueryChannelIdInputXml(text, a, b) ||
                  search_record::_parsePargossInfoXml(text, p8);
  accepted = rebuildPlayUrls("10.1.1.9", 554, text, result, "test") || accepted;
  maskSecretsForLog(text);
  return !accepted;
}

// Runs `body` on a thread of `stackBytes` bytes of stack.
void onSmallStack(size_t stackBytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stackBytes), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace

TEST(DeepDocument, RefusedByEveryReaderOnAnyStack) {
  EXPECT_TRUE(allRefuse(nested(42000)));
  EXPECT_TRUE(allRefuse("<QueryCondition>" + nested(42000, "<Guid>c</Guid>") + "</QueryCondition>"));
  bool refused = false;
  onSmallStack(1 << 20, [&] { refused = allRefuse(nested(5000)); });
  EXPECT_TRUE(refused);
}

TEST(DeepDocument, DepthAsTheParserNestsIt) {
  struct Case {
    std::string text;
    bool within;
  } cases[] = {
      {nested(kMaxXmlDepth), true},
      {nested(kMaxXmlDepth + 1), false},
      // Siblings, empty elements and items that do not nest.
      {"<r>" + [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "<x a='1'/><!-- <b> --><![CDATA[<c>]]><?pi <d>?><!DOCTYPE <e>>";
         return s;
       }() + "</r>", true},
      // A ">" inside a quoted value does not end the tag; "/" there does not empty it.
      {nested(kMaxXmlDepth, "<b k='>/'>") , false},
      {nested(kMaxXmlDepth, "<b k=\"/\"/>"), true},
      // GBK names start elements too.
      {nested(kMaxXmlDepth, "<\xD5\xC5>"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xmlDepthWithin(c.text, kMaxXmlDepth), c.within) << c.text.substr(0, 80);
    TiXmlDocument doc;
    if (!c.within) {
      EXPECT_FALSE(parseXmlDocument(doc, c.text));
      EXPECT_TRUE(doc.Error());
    }
  }
  TiXmlDocument doc;
  EXPECT_TRUE(parseXmlDocument(doc, nested(kMaxXmlDepth)));
}
