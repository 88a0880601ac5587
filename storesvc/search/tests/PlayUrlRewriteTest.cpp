// The play-URL rewrite in its full (record-search) and reduced
// (storage-service, backup) forms.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <functional>

#include "LogCapture.h"
#include "storesvc/PlayUrlRewrite.h"
#include "storesvc/nvr_backuprecord.h"
#include "storesvc/search_record.h"
#include "storesvc/storeservice_manage.h"

using namespace storesvc;

namespace {

// The text of the first element `name` in a printed result.
std::string textOf(const std::string& xml, const char* name, int index = 0) {
  // Passing the legacy encoding explicitly keeps TinyXML from choosing one from the declaration.
  // Parsing also decodes entities, so callers compare against texts with a plain "&" rather than
  // "&amp;".
  TiXmlDocument doc;
  doc.Parse(xml.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  TiXmlElement* root = doc.FirstChildElement();
  if (root == nullptr) return "<no root>";
  // A root of the wanted name is returned whatever `index` says. GetText() gives null for an
  // element without leading text, and a std::string must not be built from null, hence the
  // fallback to "".
  if (root->ValueStr() == name) return root->GetText() ? root->GetText() : "";
  // Depth-first search for the index-th element of that name.
  int seen = 0;
  // The marker keeps an absent element apart from one that is present but empty, which yields "".
  std::string found = "<missing>";
  // The lambda calls itself through the std::function it captures by reference. A parent is
  // counted before its descendants, which gives document order.
  std::function<bool(TiXmlElement*)> walk = [&](TiXmlElement* e) {
    for (TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      // The && matters: `seen` grows on a name match alone. With index 3, three matches raise it
      // from 0 to 3 and the fourth one is taken.
      if (c->ValueStr() == name && seen++ == index) {
        found = c->GetText() ? c->GetText() : "";
        return true;
      }
      // A true result passes up through all levels, so no later match can overwrite `found`.
      if (walk(c)) return true;
    }
    return false;
  };
  walk(root);
  return found;
}

// Wraps one URL in a minimal answer. Only "&" is escaped, so a URL holding "<" must not be passed
// here. "?a=1&b=2" becomes "?a=1&amp;b=2" and is decoded again by textOf.
std::string one(const char* element, const std::string& url) {
  std::string escaped;
  for (char c : url) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
  return "<QueryResult><" + std::string(element) + ">" + escaped + "</" + element + "></QueryResult>";
}

// `keep` is inverted on the way in: the last argument is 0 to keep the credentials and 1 to drop
// them. EXPECT_TRUE does not end the test, so after a failed call the text "untouched" can show up
// in the caller's comparison.
std::string fullRewrite(const std::string& answer, const std::string& ip, int port, const std::string& receive,
                        bool keep) {
  search_record handle;
  std::string out = "untouched";
  EXPECT_TRUE(handle._reBuildQueryResultXml(receive, out, ip, port, answer, keep ? 0 : 1)) << answer;
  return out;
}

// This form takes the output first and has neither a receive address nor a credentials switch.
std::string reducedRewrite(const std::string& answer, const std::string& ip, int port) {
  storeservice_manage handle;
  std::string out;
  EXPECT_TRUE(handle._reBuildQueryResultXml(out, answer, ip, port)) << answer;
  return out;
}

// `element` serves twice, as the tag wrapped around `url` and as the name looked up in the result.
// Both URLs are written unescaped.
struct UrlCase {
  const char* element;
  const char* url;
  const char* expected;
};

}  // namespace

TEST(PlayUrlRewrite, WorkedExamples) {
  const UrlCase cases[] = {
      {"PlayURL", "rtsp://10.0.0.5:8000/media/abc", "rtsp://10.1.1.9:554/media/abc"},
      {"PlayURL", "rtsp://10.0.0.5:8000", "rtsp://10.1.1.9:554/"},
      {"DirectPlayURL", "rtsp://10.0.0.5:8000/file/rec1?vodip=10.0.0.5&port=1",
       "rtsp://10.1.1.9:554/file/rec1?vodip=10.2.2.2&port=1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textOf(fullRewrite(one(c.element, c.url), "10.1.1.9", 554, "10.2.2.2", false), c.element), c.expected)
        << c.url;
  }
  // The last case has no "/file/" in its direct URL, so even its host and port stay.
  const UrlCase second[] = {
      {"PlayURL", "rtsp://192.0.2.5:554/pcnvr/abc?x=1", "rtsp://198.51.100.2:10000/pcnvr/abc?x=1"},
      {"PlayURL", "rtsp://192.0.2.5:554", "rtsp://198.51.100.2:10000/"},
      {"DirectPlayURL", "rtsp://192.0.2.5:554/file/x.mp4?vodip=192.0.2.9&t=1",
       "rtsp://198.51.100.2:10000/file/x.mp4?vodip=203.0.113.3&t=1"},
      {"DirectPlayURL", "rtsp://192.0.2.5:554/live/1", "rtsp://192.0.2.5:554/live/1"},
  };
  for (const auto& c : second) {
    EXPECT_EQ(textOf(fullRewrite(one(c.element, c.url), "198.51.100.2", 10000, "203.0.113.3", false), c.element),
              c.expected)
        << c.url;
  }
}

TEST(PlayUrlRewrite, CredentialsKeptOrDropped) {
  const std::string url = "rtsp://admin:pw@10.0.0.5:554/a/b";
  EXPECT_EQ(textOf(fullRewrite(one("PlayURL", url), "S", 1, "", true), "PlayURL"), "rtsp://admin:pw@S:1/a/b");
  EXPECT_EQ(textOf(fullRewrite(one("PlayURL", url), "S", 1, "", false), "PlayURL"), "rtsp://S:1/a/b");
  // The reduced form has no switch and drops the credentials.
  EXPECT_EQ(textOf(reducedRewrite(one("PlayURL", url), "S", 1), "PlayURL"), "rtsp://S:1/a/b");
  // The first "@" decides, even inside the path.
  EXPECT_EQ(textOf(fullRewrite(one("PlayURL", "rtsp://h:1/p@q/r"), "S", 2, "", true), "PlayURL"),
            "rtsp://h:1/p@S:2/p@q/r");
  // For a direct URL the part after the new address starts at "/file/".
  EXPECT_EQ(textOf(fullRewrite(one("DirectPlayURL", "rtsp://u:p@h/file/f"), "S", 2, "", true), "DirectPlayURL"),
            "rtsp://u:p@S:2/file/f");
}

// The scheme is matched without regard to case and written in lower case. Port 0 is written like
// any other number. An empty receive address leaves vodip alone, and of two vodip parameters only
// the first changes.
TEST(PlayUrlRewrite, EdgeCases) {
  struct Case {
    const char* element;
    const char* url;
    const char* receive;
    int port;
    const char* expected;
  } cases[] = {
      // Only rtsp URLs are re-pointed; other texts, short ones included, stay.
      {"PlayURL", "https://h:1/a", "", 5, "https://h:1/a"},
      {"SegmentListPlayUrl", "xxxx://h/a/b", "", 5, "xxxx://h/a/b"},
      {"PlayURL", "abc", "", 5, "abc"},
      {"PlayURL", "rtsp:/", "", 5, "rtsp:/"},
      {"PlayURL", "rtsp://", "", 5, "rtsp://S:5/"},
      {"PlayURL", "RTSP://h/x", "", 5, "rtsp://S:5/x"},
      {"PlayURL", "rtsp://h:1/a", "", 0, "rtsp://S:0/a"},
      {"DirectPlayURL", "rtsp://h/live?vodip=1", "R", 5, "rtsp://h/live?vodip=1"},
      {"DirectPlayURL", "rtsp://h/file/f?a=1&vodip=old", "R", 5, "rtsp://S:5/file/f?a=1&vodip=R"},
      {"DirectPlayURL", "rtsp://h/file/f?vodip=old&x=1", "", 5, "rtsp://S:5/file/f?vodip=old&x=1"},
      {"DirectPlayURL", "rtsp://h/file/f?vodip=a&vodip=b", "R", 5, "rtsp://S:5/file/f?vodip=R&vodip=b"},
      {"DirectPlayURL", "http://h/file/f", "R", 5, "http://h/file/f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textOf(fullRewrite(one(c.element, c.url), "S", c.port, c.receive, false), c.element), c.expected) << c.url;
  }
}

TEST(PlayUrlRewrite, SelectionsAtAnyDepthAndUntouchedNodes) {
  // Four PlayURL elements stand here in document order: one with text, two empty ones and one
  // nested deeper under "Deep". The PlayURL attribute and the "x" child share a name or a parent
  // with selected elements but are not selected themselves.
  const std::string answer =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QueryResult>"
      "<SegmentListPlayUrl>rtsp://h:1/list</SegmentListPlayUrl>"
      "<SegmentList><RecordSegment><PlayURL>rtsp://h:1/a</PlayURL><PlayURL></PlayURL><PlayURL/></RecordSegment>"
      "<RecordSegment><Deep><PlayURL>rtsp://h:1/b</PlayURL></Deep><DirectPlayURL>rtsp://h/file/c</DirectPlayURL>"
      "</RecordSegment></SegmentList>"
      "<Note PlayURL=\"rtsp://h:1/attr\">a &amp; b</Note><SegmentListPlayUrl><x>rtsp://h:1/child</x></SegmentListPlayUrl>"
      "</QueryResult>";
  const std::string full = fullRewrite(answer, "S", 9, "", false);
  // rfind with position 0 can match only at the start, so this is a prefix test. The printer puts
  // a blank before "?>" and indents by four.
  EXPECT_EQ(full.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<QueryResult>\n    <SegmentListPlayUrl>", 0), 0u)
      << full;
  EXPECT_EQ(textOf(full, "SegmentListPlayUrl"), "rtsp://S:9/list");
  EXPECT_EQ(textOf(full, "PlayURL", 0), "rtsp://S:9/a");
  // Index 3, because the two empty elements take 1 and 2.
  EXPECT_EQ(textOf(full, "PlayURL", 3), "rtsp://S:9/b");
  EXPECT_EQ(textOf(full, "DirectPlayURL"), "rtsp://S:9/file/c");
  // Both spellings of an empty element print alike. The twelve blanks are three levels of four:
  // SegmentList, RecordSegment, PlayURL.
  EXPECT_NE(full.find("<PlayURL />\n            <PlayURL />"), std::string::npos) << full;
  EXPECT_NE(full.find("PlayURL=\"rtsp://h:1/attr\""), std::string::npos);
  EXPECT_NE(full.find("<x>rtsp://h:1/child</x>"), std::string::npos);
  EXPECT_NE(full.find("a &amp; b"), std::string::npos);

  // The reduced form leaves DirectPlayURL alone.
  EXPECT_EQ(textOf(reducedRewrite(answer, "S", 9), "DirectPlayURL"), "rtsp://h/file/c");
  nvr_backuprecord backup;
  std::string out;
  ASSERT_TRUE(backup._reBuildQueryResultXml(out, answer, "S", 9));
  // The backup class must give the same bytes as the storage-service class.
  EXPECT_EQ(out, reducedRewrite(answer, "S", 9));
}

TEST(PlayUrlRewrite, RootNamedPlayUrlAndDocumentsWithoutElements) {
  // The root itself can be selected, not just elements below it.
  EXPECT_EQ(fullRewrite("<PlayURL>rtsp://h/x</PlayURL>", "S", 1, "", false), "<PlayURL>rtsp://S:1/x</PlayURL>\n");
  // A document without any element still counts as a success and is printed back, since
  // fullRewrite expects true.
  EXPECT_EQ(fullRewrite("<?xml version=\"1.0\"?><!-- only a comment -->", "S", 1, "", false),
            "<?xml version=\"1.0\" ?>\n<!-- only a comment -->\n");
}

TEST(PlayUrlRewrite, UnparsableAnswerLeavesTheResult) {
  logtest::LogCapture log;
  // An empty text, a text without markup and a root that is not closed. The last one carries
  // credentials, which the log checks below rely on.
  for (const char* answer : {"", "not xml", "<QueryResult><PlayURL>rtsp://admin:pw@h/x</PlayURL>"}) {
    search_record handle;
    std::string out = "kept";
    EXPECT_FALSE(handle._reBuildQueryResultXml("", out, "S", 1, answer, 1)) << answer;
    EXPECT_EQ(out, "kept");
    storeservice_manage store;
    EXPECT_FALSE(store._reBuildQueryResultXml(out, answer, "S", 1));
    // Both calls share `out`, so neither may clear or partly fill it before failing.
    EXPECT_EQ(out, "kept");
  }
  EXPECT_TRUE(log.has("ERROR", "search_record::_reBuildQueryResultXml> <[qor_errorcode=-1] xmlDoc Parse failed, xmlDoc ErrorId="));
  EXPECT_TRUE(log.has("ERROR", "storeservice_manage::_reBuildQueryResultXml> <[qor_errorcode=-1] xmlDoc Parse failed"));
  // The answer is logged on failure with user and password masked together, while host and path
  // remain readable.
  EXPECT_TRUE(log.contains("rtsp://******@h/x"));
  EXPECT_FALSE(log.contains("admin:pw"));
}

// The same string may be input and output.
TEST(PlayUrlRewrite, InPlace) {
  search_record handle;
  std::string text = one("PlayURL", "rtsp://h/x");
  // `text` is bound to the output and the answer at once, so the rewrite must have finished
  // reading the answer before it stores the result.
  ASSERT_TRUE(handle._reBuildQueryResultXml("", text, "S", 1, text, 1));
  EXPECT_EQ(textOf(text, "PlayURL"), "rtsp://S:1/x");
}

// A whole answer whose records carry direct URLs, printed byte for byte:
// the declaration, a comment, escaped and condensed texts, every kind of
// DirectPlayURL (credentials, vodip= in the middle or last, no "/file/",
// empty, with an attribute) and both credential rules.
TEST(PlayUrlRewrite, DirectPlayUrlRecordsPrintedByteForByte) {
  // White space is condensed at parsing: the blanks around the "spaced" URL vanish and each inner
  // run shrinks to one, so that URL is still recognised as rtsp despite its leading blanks.
  const std::string answer =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QueryResult>\n<!-- two records -->\n"
      "<SegmentListPlayUrl>rtsp://192.0.2.5:554/pcnvr/list?cam=1</SegmentListPlayUrl>\n<SegmentList>\n"
      " <RecordSegment><BeginTime>1399331289</BeginTime>\n"
      "  <PlayURL>rtsp://192.0.2.5:554/pcnvr/rec0?begin=0&amp;end=1</PlayURL>\n"
      "  <DirectPlayURL>rtsp://admin:pw@192.0.2.5:554/file/rec0.mp4?vodip=192.0.2.9&amp;begin=0&amp;end=1"
      "</DirectPlayURL>\n"
      " </RecordSegment>\n"
      " <RecordSegment>\n"
      "  <PlayURL>rtsp://192.0.2.5:554/pcnvr/rec1</PlayURL>\n"
      "  <DirectPlayURL>rtsp://192.0.2.5:554/file/rec1.mp4?t=1&amp;vodip=192.0.2.9</DirectPlayURL>\n"
      "  <DirectPlayURL>rtsp://192.0.2.5:554/live/1?vodip=192.0.2.9</DirectPlayURL>\n"
      "  <DirectPlayURL>   rtsp://192.0.2.5:554/file/  spaced   name.mp4   </DirectPlayURL>\n"
      "  <DirectPlayURL/>\n"
      "  <DirectPlayURL kind=\"a&amp;b\">rtsp://192.0.2.5:554/file/&lt;x&gt;.mp4</DirectPlayURL>\n"
      " </RecordSegment>\n</SegmentList>\n</QueryResult>\n";
  const std::string dropped =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<QueryResult>\n    <!-- two records -->\n"
      "    <SegmentListPlayUrl>rtsp://198.51.100.2:10000/pcnvr/list?cam=1</SegmentListPlayUrl>\n"
      "    <SegmentList>\n        <RecordSegment>\n            <BeginTime>1399331289</BeginTime>\n"
      "            <PlayURL>rtsp://198.51.100.2:10000/pcnvr/rec0?begin=0&amp;end=1</PlayURL>\n"
      "            <DirectPlayURL>rtsp://198.51.100.2:10000/file/rec0.mp4?vodip=203.0.113.3&amp;begin=0&amp;end=1"
      "</DirectPlayURL>\n"
      "        </RecordSegment>\n        <RecordSegment>\n"
      "            <PlayURL>rtsp://198.51.100.2:10000/pcnvr/rec1</PlayURL>\n"
      "            <DirectPlayURL>rtsp://198.51.100.2:10000/file/rec1.mp4?t=1&amp;vodip=203.0.113.3</DirectPlayURL>\n"
      "            <DirectPlayURL>rtsp://192.0.2.5:554/live/1?vodip=192.0.2.9</DirectPlayURL>\n"
      "            <DirectPlayURL>rtsp://198.51.100.2:10000/file/ spaced name.mp4</DirectPlayURL>\n"
      "            <DirectPlayURL />\n"
      "            <DirectPlayURL kind=\"a&amp;b\">rtsp://198.51.100.2:10000/file/&lt;x&gt;.mp4</DirectPlayURL>\n"
      "        </RecordSegment>\n    </SegmentList>\n</QueryResult>\n";
  // The capture has to exist before the rewrite, whose log lines are checked afterwards.
  logtest::LogCapture log;
  EXPECT_EQ(fullRewrite(answer, "198.51.100.2", 10000, "203.0.113.3", false), dropped);
  // Each rewritten direct URL logs its tail at level 3.
  EXPECT_TRUE(log.has("INFO", "search_record::_reBuildQueryResultXml> <iStrLength=44>"));
  EXPECT_TRUE(log.has("INFO", "<strTempString=/file/rec0.mp4?vodip=192.0.2.9&begin=0&end=1>"));
  EXPECT_TRUE(log.has("INFO", "<strTempString=/file/<x>.mp4>"));
  std::string kept = dropped;
  const std::string from = "rtsp://198.51.100.2:10000/file/rec0.mp4";
  // One replacement is enough, because a single URL in the answer has credentials. The PlayURL of
  // the same record runs through "/pcnvr/" and so does not match `from`.
  kept.replace(kept.find(from), from.size(), "rtsp://admin:pw@198.51.100.2:10000/file/rec0.mp4");
  EXPECT_EQ(fullRewrite(answer, "198.51.100.2", 10000, "203.0.113.3", true), kept);
}
