/*
 * Turns the text of a camera query's answer into the fields of one camera. The text is first cut
 * to what lies inside its brackets, the privCodes value is read while that record is still whole,
 * and the record is then taken apart into comma-separated items that go one by one, as key and
 * value, into the camera fields or the extra answer. This is plain text search rather than a JSON
 * reader: nesting is lost and a later item with the same key overwrites an earlier one. Fields
 * written before a failure stay written.
 */
#include "core/CameraInfoAnswer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "LaunchLog.h"
#include "codepage/codepage.h"

namespace {

const char kWhere[] = "CWebServiceJexloMgr::Fun_GetCameraInfo";
constexpr size_t kAppCodeMax = 16;

std::string Trim(const std::string& s) {
  const char* space = " \t\r\n";
  const size_t begin = s.find_first_not_of(space);
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find_last_not_of(space) - begin + 1);
}

// Quotes go wherever they stand, not just at the ends, and trimming comes last so that blanks
// which stood just inside the quotes are dropped too.
std::string WithoutQuotes(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
  return Trim(s);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The record between the list's brackets: from the first "{" after the
// first "[" up to the last "]".
bool CutRecord(const std::string& answer, std::string& out) {
  // Looking for the bracket first passes over the brace of the outer object:
  // {"data":[{"name":"a"}]} gives {"name":"a"}. An empty list has no record, and a brace found
  // only behind the last "]" is refused as well.
  const size_t bracket = answer.find('[');
  if (bracket == std::string::npos) return false;
  const size_t begin = answer.find('{', bracket);
  const size_t end = answer.rfind(']');
  if (begin == std::string::npos || end == std::string::npos || end < begin) return false;
  out = answer.substr(begin, end - begin);
  return true;
}

void SplitInto(const std::string& group, std::vector<std::string>& items) {
  size_t at = 0;
  for (;;) {
    const size_t comma = group.find(',', at);
    items.push_back(group.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) return;
    at = comma + 1;
  }
}

// The items of every brace group, inner groups first; each group is taken
// out of the text once read, and a group without "}" runs to the end.
std::vector<std::string> BraceItems(std::string text) {
  std::vector<std::string> items;
  for (;;) {
    // The first "}" and the nearest "{" before it enclose a group with no group inside. For
    // {"a":1,"b":{"c":2}} the first pass yields "c":2 and leaves {"a":1,"b":}, the second yields
    // "a":1 and "b": with an empty value. Each pass removes at least one brace, so the loop ends.
    const size_t close = text.find('}');
    const size_t open = close == std::string::npos ? text.rfind('{') : text.rfind('{', close);
    if (open == std::string::npos) {
      if (close == std::string::npos) return items;
      text.erase(close, 1);  // a "}" without its "{"
      continue;
    }
    const size_t end = close == std::string::npos ? text.size() : close;
    SplitInto(text.substr(open + 1, end - open - 1), items);
    text.erase(open, end == text.size() ? std::string::npos : end - open + 1);
  }
}

std::string SafeName(std::string name) {
  for (char& c : name) {
    if (std::string("\\/<>|:*").find(c) != std::string::npos) c = '_';
  }
  return name;
}

// One key of the record; false ends the parse as failed.
bool TakeItem(const std::string& key, const std::string& value, TASK_BEGIN_INFO& camera, CAMERA_INFO_ANSWER& extra) {
  // An empty appcode, name or originalindexcode fails the parse, while an empty decodetag is
  // logged and leaves the field as it was. A key that is absent altogether fails nothing here;
  // indexCodeSeen records whether originalindexcode was met.
  if (key == "appcode") {
    if (value.empty()) {
      LAUNCH_LOG(MIRREL_ERROR, kWhere, "Parse camerainfo fail appcode not found");
      return false;
    }
    std::string code = value.substr(0, kAppCodeMax);
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    codepage::CopyField(camera.appCode, code);
  } else if (key == "decodetag") {
    if (value.empty()) {
      LAUNCH_LOG(MIRREL_ERROR, kWhere, "Parse camerainfo fail decodetag not found");
    } else {
      codepage::CopyField(camera.decoderTag, value);
    }
  } else if (key == "latitude") {
    codepage::CopyField(camera.latitude, NormaliseCoordinate(value));
  } else if (key == "longitude") {
    codepage::CopyField(camera.longitude, NormaliseCoordinate(value));
  } else if (key == "name") {
    if (value.empty()) {
      LAUNCH_LOG(MIRREL_ERROR, kWhere, "Parse camerainfo fail name not found");
      return false;
    }
    codepage::CopyField(camera.cameraName, SafeName(value));
  } else if (key == "originalindexcode") {
    if (value.empty()) {
      LAUNCH_LOG(MIRREL_ERROR, kWhere, "Parse camerainfo fail indexcode not found");
      return false;
    }
    codepage::CopyField(camera.indexCode, value);
    extra.indexCodeSeen = true;
  } else if (key == "reclocation") {
    codepage::CopyField(camera.recordLocation, value);
  } else if (key == "recordpos") {
    codepage::CopyField(camera.recordPosition, value);
  } else if (key == "deviceidx") {
    extra.deviceIdx = value;
  }
  return true;
}

}  // namespace

std::string NormaliseCoordinate(const std::string& value) {
  // Only exponent notation is rewritten, to six decimals: 1.203E2 becomes 120.300000. Text without
  // an "e" passes unchanged, and so does text that has one but does not start with a number.
  if (value.find_first_of("Ee") == std::string::npos) return value;
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  if (end == value.c_str()) return value;
  char text[64];
  std::snprintf(text, sizeof text, "%f", number);
  return text;
}

std::string ExtractPrivCodes(const std::string& answer) {
  // Takes three forms of value: a quoted string, a list, whose quotes are dropped so that
  // ["a","b"] gives a,b, and a bare value that ends at a comma or brace. The key is matched in
  // this exact case, and a missing end mark takes the rest of the text.
  size_t at = answer.find("privCodes");
  if (at == std::string::npos) return {};
  at += 9;
  if (at < answer.size() && answer[at] == '"') ++at;
  while (at < answer.size() && std::isspace(static_cast<unsigned char>(answer[at]))) ++at;
  if (at >= answer.size() || answer[at] != ':') return {};
  ++at;
  while (at < answer.size() && std::isspace(static_cast<unsigned char>(answer[at]))) ++at;
  if (at >= answer.size()) return {};
  if (answer[at] == '"') {
    const size_t end = answer.find('"', at + 1);
    return answer.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  }
  if (answer[at] == '[') {
    const size_t end = answer.find(']', at + 1);
    return WithoutQuotes(answer.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
  }
  return Trim(answer.substr(at, answer.find_first_of(",}", at) - at));
}

int ParseCameraInfoAnswer(const std::string& answer, TASK_BEGIN_INFO& camera, CAMERA_INFO_ANSWER& extra) {
  std::string record;
  if (!CutRecord(answer, record)) {
    LAUNCH_LOG(MIRREL_ERROR, kWhere, "ZembrikClient search camera %s by indexcode Fail, %s", camera.indexCode,
               answer.c_str());
    return 0;
  }
  // This has to come from the whole record: BraceItems splits at the commas inside a list too, and
  // the later codes then become items without a colon, which the loop skips.
  extra.privCodes = ExtractPrivCodes(record);
  for (const std::string& item : BraceItems(record)) {
    const size_t colon = item.find(':');
    if (colon == std::string::npos) continue;
    // Splitting at the first colon keeps later colons in the value, and lowering the key lets it
    // match in whatever case the answer spells it.
    if (!TakeItem(Lower(WithoutQuotes(item.substr(0, colon))), WithoutQuotes(item.substr(colon + 1)), camera,
                  extra)) {
      return 0;
    }
  }
  return 1;
}
