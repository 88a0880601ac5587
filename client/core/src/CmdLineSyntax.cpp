/*
 * Cuts a launch text into items and a camera list into request cameras, with no state of its own.
 * ReadLaunchItems splits the body at ';' and each piece at its first ':'. AppendCameraEntries
 * splits the list at ',' and lets ApplyCameraEntry write each entry into one work record, which is
 * then copied into the request; what an entry leaves unset therefore carries over from the entry
 * before.
 */
#include "core/CmdLineSyntax.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "codepage/codepage.h"

namespace {

const char kBlanks[] = " \t\r\n\v\f";

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::string WithoutQuotes(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  return text;
}

// Live grid track belongs to neither set below, so its entries give no entry number, sub code or
// time span.
bool IsGridTrack(int32_t type) { return type == LAUNCH_REQ_PLAYBACK_GRIDTRACK || type == LAUNCH_REQ_PLAYREAL_GRIDTRACK; }
bool IsLiveEntry(int32_t type) { return type == LAUNCH_REQ_PLAYREAL || type == LAUNCH_REQ_ALTERNATION; }
bool IsPlaybackEntry(int32_t type) { return type == LAUNCH_REQ_PLAYBACK || type == LAUNCH_REQ_PLAYBACK_GRIDTRACK; }

}  // namespace

int SplitKeyValue(const std::string& item, std::string& key, std::string& value) {
  const size_t colon = item.find(':');
  if (colon == std::string::npos) {
    key.clear();
    value.clear();
    return 0;
  }
  // Just the first colon splits: port:"a:80" gives the value a:80. Quotes go before blanks are
  // trimmed, so blanks just inside the quotes are lost too.
  key = Trim(WithoutQuotes(item.substr(0, colon)));
  value = Trim(WithoutQuotes(item.substr(colon + 1)));
  return 1;
}

// Pieces are added to what list already holds. Empty ones in the middle stay, one at the end does
// not: "a,,b," gives "a", "" and "b".
void SplitText(const std::string& text, char separator, std::vector<std::string>& list) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find(separator, start);
    if (end == std::string::npos) {
      list.push_back(text.substr(start));
      return;
    }
    list.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool IsCStringEqual(const std::string& text, const char* other) { return other != nullptr && text == other; }

int32_t LaunchAtoi(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps long digit runs from overflowing. The limit is one above INT_MAX so that
    // -2147483648 can still be read, and the clamp turns 9999999999 into 2147483647.
    if (value > static_cast<int64_t>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

std::string ToLowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::vector<LAUNCH_ITEM> ReadLaunchItems(const std::string& body) {
  std::vector<std::string> pieces;
  SplitText(body, ';', pieces);
  std::vector<LAUNCH_ITEM> items;
  for (const std::string& piece : pieces) {
    LAUNCH_ITEM item;
    // Pieces without a colon or a key are skipped silently; an empty value is kept, and repeated
    // keys stay in text order.
    if (SplitKeyValue(piece, item.key, item.value) == 0 || item.key.empty()) continue;
    item.key = ToLowerAscii(item.key);
    items.push_back(std::move(item));
  }
  return items;
}

void ApplyCameraEntry(const std::string& entryText, int32_t requestType, CameraEntrySyntax syntax,
                      LAUNCH_CAMERA_INFO& work) {
  TASK_BEGIN_INFO& camera = work.camera;
  std::string entry = entryText;
  if (syntax == CameraEntrySyntax::Whole) {
    codepage::CopyField(camera.indexCode, entry);
    return;
  }
  if (syntax == CameraEntrySyntax::Full) {
    // Cut first, so that a '_' or '/' after the '@' is not taken for a separator.
    const size_t at = entry.find('@');
    if (at != std::string::npos) {
      codepage::CopyField(camera.entryExtra, entry.substr(at + 1));
      entry.resize(at);
    }
  }
  const size_t first = entry.find('_');
  if (first == std::string::npos) {
    // For "C7/2" the code is C7 in any case, but 2 is stored as sub code just for the live types;
    // without a slash the whole entry is the code.
    const size_t slash = syntax == CameraEntrySyntax::Full ? entry.find('/') : std::string::npos;
    codepage::CopyField(camera.indexCode, entry.substr(0, slash));
    if (slash != std::string::npos && IsLiveEntry(requestType)) {
      codepage::CopyField(camera.entrySubCode, entry.substr(slash + 1));
    }
    return;
  }
  if (IsPlaybackEntry(requestType)) {
    const size_t last = entry.rfind('_');
    // A single '_' sets nothing: the entry repeats the camera before it.
    if (last == first) return;
    codepage::CopyField(camera.indexCode, entry.substr(0, first));
    work.timeSpan.begin = LaunchAtoi(entry.substr(first + 1, last - first - 1));
    work.timeSpan.end = LaunchAtoi(entry.substr(last + 1));
    return;
  }
  codepage::CopyField(camera.indexCode, entry.substr(0, first));
  if (IsLiveEntry(requestType)) {
    // "C7_4" gives 4; "C7_0" and "C7_x" both read as 0 and become -1.
    const int32_t number = LaunchAtoi(entry.substr(first + 1));
    camera.entryNumber = number == 0 ? -1 : number;
  }
}

void AppendCameraEntries(const std::string& cameraList, CameraEntrySyntax syntax, LAUNCH_CAMERA_INFO& work,
                         LAUNCH_REQUEST_INFO& request) {
  std::vector<std::string> entries;
  SplitText(cameraList, ',', entries);
  int32_t cell = 0;
  for (const std::string& entry : entries) {
    // The split follows the request's type, not the one stored in work, which may differ.
    ApplyCameraEntry(entry, request.requestType, syntax, work);
    if (IsGridTrack(request.requestType)) work.cell = cell++;
    request.cameras.push_back(work);
    // The "@" text is one camera's one-shot parameter: unlike the other
    // fields it does not carry over to the entries after it.
    work.camera.entryExtra[0] = '\0';
  }
}
