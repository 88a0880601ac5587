// The storage-service library's play-URL rewrite: the play URLs of a small
// record-query answer are pointed at the stream server the caller names,
// each keeping its recording's path.
#include <string>
#include <vector>

#include "DemoRunner.h"
#include "DemoSections.h"
#include "storesvc/PlayUrlRewrite.h"

namespace {

// The two records differ: the first has all three kinds of URL, while the second has no
// SegmentListPlayUrl and its DirectPlayURL is http and not rtsp.
const char kAnswer[] =
    "<QueryResult><Result>0</Result><RecordList>"
    "<Record><CameraID>cam-0001</CameraID><BeginTime>2026-12-21T10:00:00</BeginTime>"
    "<EndTime>2026-12-21T10:30:00</EndTime>"
    "<PlayURL>rtsp://10.0.0.5:8000/media/rec-0001?begin=20261221T100000</PlayURL>"
    "<SegmentListPlayUrl>rtsp://10.0.0.5:8000/seglist/rec-0001</SegmentListPlayUrl>"
    "<DirectPlayURL>rtsp://10.0.0.5:8000/file/rec-0001.mp4?vodip=10.0.0.5&amp;port=7100</DirectPlayURL></Record>"
    "<Record><CameraID>cam-0002</CameraID><BeginTime>2026-12-21T10:00:00</BeginTime>"
    "<EndTime>2026-12-21T10:10:00</EndTime>"
    "<PlayURL>rtsp://10.0.0.6:8000/media/rec-0002</PlayURL>"
    "<DirectPlayURL>http://10.0.0.6/not-rtsp/rec-0002</DirectPlayURL></Record>"
    "</RecordList></QueryResult>";

// The texts of every element `name`, in document order, "&amp;" read back as "&".
std::vector<std::string> TextsOf(const std::string& xml, const std::string& name) {
  std::vector<std::string> texts;
  // The brackets are part of the search text, so looking for PlayURL does not also hit
  // DirectPlayURL. An element with attributes would not be found.
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const size_t begin = at + open.size();
    const size_t end = xml.find(close, begin);
    // An element that is never closed ends the search; the texts found so far are still returned.
    if (end == std::string::npos) break;
    std::string text = xml.substr(begin, end - begin);
    // Drops the four characters after the ampersand and goes on behind it, so each one is decoded
    // once: "&amp;amp;" ends as "&amp;" and not as "&".
    for (size_t amp = text.find("&amp;"); amp != std::string::npos; amp = text.find("&amp;", amp + 1))
      text.erase(amp + 1, 4);
    texts.push_back(text);
  }
  return texts;
}

}  // namespace

void ShowPlayUrlRewrite(DemoOutput& out) {
  storesvc::PlayUrlTarget target;
  target.streamIp = "192.168.40.2";
  target.streamPort = 554;
  target.receiveIp = "192.168.40.9";
  target.directUrls = true;
  std::string result;
  DemoExpect(storesvc::rebuildPlayUrls(target, kAnswer, result, "kavrel_demo"), "the answer was not rewritten");
  out.Line("   stream server %s:%d, receiving address %s", target.streamIp.c_str(), target.streamPort,
           target.receiveIp.c_str());
  for (const char* name : {"PlayURL", "SegmentListPlayUrl", "DirectPlayURL"}) {
    const std::vector<std::string> before = TextsOf(kAnswer, name), after = TextsOf(result, name);
    // Old and new URLs are paired by their position in the document. Testing both sizes keeps the
    // index inside the lists even if the two answers hold different numbers of an element.
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
      out.Line("   %-18s %s", name, before[i].c_str());
      // The empty name still fills 18 columns, the length of SegmentListPlayUrl, so the arrow
      // stands right under the old URL.
      out.Line("   %-18s -> %s", "", after[i].c_str());
    }
  }
  out.WriteFile("play_urls_answer.xml", std::string(kAnswer) + "\n");
  out.WriteFile("play_urls_rewritten.xml", result);
  std::string broken;
  // Neither element is closed here. The outcome is only printed: a rewrite would show up as
  // "rewritten (!)" in the transcript without failing the section.
  out.Line("   an answer that is not XML: %s",
           storesvc::rebuildPlayUrls(target, "<QueryResult><PlayURL>", broken, "kavrel_demo") ? "rewritten (!)"
                                                                                               : "refused");
}
