// The stand-in server's streaming multipart reader.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "MultipartParser.h"

namespace {

// What one run of the parser reported: data and file names by part name, `ok` false once a Feed
// fails, `complete` as the parser judges it after the last piece.
struct Parsed {
  std::map<std::string, std::string> parts;
  std::map<std::string, std::string> fileNames;
  bool ok = true;
  bool complete = false;
};

// Feeds the body in pieces of `step` bytes.
Parsed Parse(const std::string& boundary, const std::string& body, size_t step) {
  // `step` must be above zero or the loop below never advances. The callbacks share `current`, so
  // each piece of data goes to the part whose header came last.
  Parsed out;
  std::string current;
  MultipartParser parser(
      boundary,
      [&](const MultipartParser::PartHeader& h) {
        current = h.name;
        // Makes an entry for the part even when no data follows its header.
        out.parts[current];
        out.fileNames[current] = h.filename;
      },
      [&](const char* data, size_t size) {
        out.parts[current].append(data, size);
        return true;
      },
      [] { return true; });
  for (size_t at = 0; at < body.size() && out.ok; at += step) {
    out.ok = parser.Feed(body.data() + at, std::min(step, body.size() - at));
  }
  out.complete = parser.Complete();
  return out;
}

// The empty docTitle, the line break inside the file's data and the "--XyQ" that differs from the
// boundary in its last letter are the hard cases here.
const std::string kBody =
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"docSize\"\r\n\r\n"
    "11\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"docTitle\"\r\n\r\n"
    "\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"file\"; filename=\"平台.bin\"\r\n"
    "Content-Type: application/octet-stream\r\n\r\n"
    "ab\r\n--XyQ\r\nc\r\n"
    "--XyZ--\r\n";

TEST(MultipartParserTest, ReadsPartsWhateverTheChunking) {
  // A step of 1 splits each delimiter across calls, while kBody.size() hands over the whole body
  // at once.
  for (size_t step : {size_t{1}, size_t{3}, size_t{7}, kBody.size()}) {
    Parsed p = Parse("XyZ", kBody, step);
    ASSERT_TRUE(p.ok) << step;
    EXPECT_TRUE(p.complete) << step;
    EXPECT_EQ(p.parts["docSize"], "11");
    EXPECT_EQ(p.parts["docTitle"], "");
    EXPECT_EQ(p.parts["file"], "ab\r\n--XyQ\r\nc");  // a near-delimiter stays data
    EXPECT_EQ(p.fileNames["file"], "平台.bin");
  }
}

TEST(MultipartParserTest, CutBodyIsNotComplete) {
  // The 12 bytes cut are "c", its line break, "--XyZ--" and the last line break, so the body stops
  // inside the file's data. That is no Feed error; only Complete() tells.
  Parsed p = Parse("XyZ", kBody.substr(0, kBody.size() - 12), 5);
  EXPECT_TRUE(p.ok);
  EXPECT_FALSE(p.complete);
}

TEST(MultipartParserTest, PartWithoutDispositionFails) {
  Parsed p = Parse("XyZ", "--XyZ\r\nContent-Type: text/plain\r\n\r\nx\r\n--XyZ--\r\n", 4);
  EXPECT_FALSE(p.ok);
}

TEST(MultipartParserTest, BoundaryOfContentType) {
  // The type matches in any letter case and the boundary keeps its own dashes; quotes are dropped,
  // and another type gives an empty string.
  EXPECT_EQ(MultipartParser::BoundaryOf("Multipart/form-data; boundary=------abc"), "------abc");
  EXPECT_EQ(MultipartParser::BoundaryOf("multipart/form-data; boundary=\"q r\""), "q r");
  EXPECT_EQ(MultipartParser::BoundaryOf("application/json"), "");
}

}  // namespace
