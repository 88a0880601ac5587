/*
 * Implements a byte string that knows about double-byte characters, stored in one std::string.
 * Searching, trimming, case changes and replacing step from the front with CharLen, so a trail
 * byte that happens to equal an ASCII character is not taken for one. Indexes, lengths and counts
 * are in bytes, and Mid, Left, Right, Insert and Delete cut wherever the index falls. Editing
 * methods change the string in place, while the slicing ones return new strings. Code that writes
 * through GetBuffer calls ReleaseBuffer afterwards to set the length again.
 */
#include "mfc/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Bytes from 0x81 to 0xFE open a two-byte character, so plain ASCII never counts as a lead byte.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Length in bytes of the character that starts at i.
size_t CharLen(const std::string& s, size_t i) {
  // A lead byte at the very end has no partner and counts as one byte, so stepping by this length
  // never passes the end of the string.
  return (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// First character boundary at or after `start` where `sub` begins, or npos.
size_t FindAtBoundary(const std::string& s, const char* sub, size_t start) {
  size_t n = std::strlen(sub);
  // An empty text matches right at start, without a check that start is a character boundary.
  if (n == 0) return start <= s.size() ? start : std::string::npos;
  // The walk begins at 0 even for a later start, because a byte in the middle can't be told apart
  // as lead or trail. In the bytes 0x81 0x41, a search for "A" from 1 visits 0 and then 2, so the
  // trail byte 0x41 is not reported.
  for (size_t i = 0; i < s.size(); i += CharLen(s, i)) {
    if (i >= start && s.compare(i, n, sub) == 0) return i;
  }
  return std::string::npos;
}

// strchr also finds the terminating zero, so a zero byte has to be ruled out first.
bool InSet(const char* chars, char c) { return c != '\0' && std::strchr(chars, c) != nullptr; }

}  // namespace

CString::CString(const char* s, int length) {
  // The length is taken as given, so zero bytes inside the range are kept; null or a length below
  // 1 leaves the string empty.
  if (s != nullptr && length > 0) s_.assign(s, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat) {
  if (repeat > 0) s_.assign(static_cast<size_t>(repeat), ch);
}

CString& CString::operator=(const char* s) {
  s_ = s ? s : "";
  return *this;
}

CString& CString::operator=(const std::string& s) {
  s_ = s;
  return *this;
}

CString& CString::operator+=(const CString& s) {
  s_ += s.s_;
  return *this;
}

CString& CString::operator+=(const char* s) {
  if (s) s_ += s;
  return *this;
}

CString& CString::operator+=(char ch) {
  s_ += ch;
  return *this;
}

char CString::GetAt(int index) const {
  // An index outside the string reads as a zero byte instead of failing, and SetAt ignores such an
  // index.
  return (index >= 0 && index < GetLength()) ? s_[static_cast<size_t>(index)] : '\0';
}

void CString::SetAt(int index, char ch) {
  if (index >= 0 && index < GetLength()) s_[static_cast<size_t>(index)] = ch;
}

char* CString::GetBuffer(int minLength) {
  // Only grows: a smaller minLength keeps the present text and length, and added bytes are zero.
  // The pointer holds until the string is next changed.
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength));
  // Room for the terminating zero that C writers add at the end.
  s_.reserve(s_.size() + 1);
  return s_.data();
}

char* CString::GetBufferSetLength(int length) {
  s_.resize(static_cast<size_t>(std::max(0, length)));
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    // A negative length means the writer ended the text with a zero, so the string is cut at the
    // first one.
    s_.resize(std::strlen(s_.c_str()));
  } else {
    // The length can only shrink here; a value beyond the current size is reduced to that size.
    s_.resize(std::min(s_.size(), static_cast<size_t>(newLength)));
  }
}

// The comparison is by bytes and ends at the first zero, even if the string holds more after it.
int CString::Compare(const char* s) const { return std::strcmp(s_.c_str(), s ? s : ""); }

int CString::CompareNoCase(const char* s) const {
  // Both sides are lowered as copies, so this string stays as it is. Only ASCII letters are
  // folded.
  CString a(*this), b(s);
  return std::strcmp(a.MakeLower().GetString(), b.MakeLower().GetString());
}

int CString::Find(char ch, int start) const {
  char sub[2] = {ch, '\0'};
  // A zero character would turn into an empty search text, which matches at start, so it is
  // reported as not found.
  return ch == '\0' ? -1 : Find(sub, start);
}

int CString::Find(const char* sub, int start) const {
  // A start equal to the length is allowed, but only an empty text can be found there.
  if (sub == nullptr || start < 0 || start > GetLength()) return -1;
  size_t pos = FindAtBoundary(s_, sub, static_cast<size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const {
  int last = -1;
  for (size_t i = 0; i < s_.size(); i += CharLen(s_, i)) {
    if (s_[i] == ch && CharLen(s_, i) == 1) last = static_cast<int>(i);
  }
  return last;
}

int CString::FindOneOf(const char* chars) const {
  if (chars == nullptr) return -1;
  for (size_t i = 0; i < s_.size(); i += CharLen(s_, i)) {
    if (CharLen(s_, i) == 1 && InSet(chars, s_[i])) return static_cast<int>(i);
  }
  return -1;
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  first = Clamp(first, 0, GetLength());
  // Uses the first that was already clamped. On "abcde", Mid(3, 10) has 2 bytes left, so count
  // becomes 2 and the result is "de".
  count = Clamp(count, 0, GetLength() - first);
  return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  count = Clamp(count, 0, GetLength());
  return Mid(GetLength() - count, count);
}

CString CString::SpanExcluding(const char* chars) const {
  int at = FindOneOf(chars);
  // With no match, or a null set, FindOneOf gives -1 and the whole string is returned.
  return at < 0 ? *this : Left(at);
}

int CString::Replace(char oldCh, char newCh) {
  int count = 0;
  for (size_t i = 0; i < s_.size(); i += CharLen(s_, i)) {
    if (CharLen(s_, i) == 1 && s_[i] == oldCh) {
      s_[i] = newCh;
      ++count;
    }
  }
  return count;
}

int CString::Replace(const char* oldText, const char* newText) {
  // An empty search text would match at each position without moving i forward, and the loop would
  // never end.
  if (oldText == nullptr || *oldText == '\0') return 0;
  if (newText == nullptr) newText = "";
  size_t oldLen = std::strlen(oldText);
  std::string out;
  int count = 0;
  size_t i = 0;
  while (i < s_.size()) {
    // Matches are tried at character boundaries only, and inserted text is not searched again.
    // Replacing "aa" by "b" in "aaa" matches at 0, moves to 2, copies the last "a" and gives "ba"
    // with a count of 1.
    if (s_.compare(i, oldLen, oldText) == 0) {
      out += newText;
      i += oldLen;
      ++count;
    } else {
      size_t n = CharLen(s_, i);
      out.append(s_, i, n);
      i += n;
    }
  }
  s_.swap(out);
  return count;
}

int CString::Remove(char ch) {
  std::string out;
  int count = 0;
  for (size_t i = 0; i < s_.size();) {
    size_t n = CharLen(s_, i);
    if (n == 1 && s_[i] == ch) {
      ++count;
    } else {
      out.append(s_, i, n);
    }
    i += n;
  }
  s_.swap(out);
  return count;
}

int CString::Insert(int index, const char* s) {
  // An index outside the string is pulled to the nearest end, so a large one appends. The returned
  // length is the new one, or the old one if s is null.
  index = Clamp(index, 0, GetLength());
  if (s) s_.insert(static_cast<size_t>(index), s);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0) {
    // A count that runs past the end removes just what is left.
    s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  }
  return GetLength();
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }

CString& CString::TrimLeft() {
  // Single-byte steps are enough, since each whitespace byte lies below the lead-byte range and is
  // a whole character.
  size_t i = 0;
  while (i < s_.size() && IsSpace(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(const char* chars) {
  // A double-byte character stops the trim even if its lead byte is in the set. A null set removes
  // nothing.
  size_t i = 0;
  while (i < s_.size() && chars && InSet(chars, s_[i]) && CharLen(s_, i) == 1) ++i;
  s_.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(char ch) {
  // A zero character makes this an empty set, so nothing is trimmed.
  char set[2] = {ch, '\0'};
  return TrimLeft(set);
}

// Trailing bytes are judged character by character from the front, so the
// trail byte of a double-byte character is never cut.
CString& CString::TrimRight() {
  // Holds the end of the last character that must stay. For " a b  " it becomes 2 after "a" and 4
  // after "b", so the result is " a b" and the inner space survives.
  size_t keep = 0;
  for (size_t i = 0; i < s_.size(); i += CharLen(s_, i)) {
    if (CharLen(s_, i) == 2 || !IsSpace(s_[i])) keep = i + CharLen(s_, i);
  }
  s_.resize(keep);
  return *this;
}

CString& CString::TrimRight(const char* chars) {
  size_t keep = 0;
  for (size_t i = 0; i < s_.size(); i += CharLen(s_, i)) {
    // A null set makes each character count as one to keep, so the string stays whole.
    if (CharLen(s_, i) == 2 || !chars || !InSet(chars, s_[i])) keep = i + CharLen(s_, i);
  }
  s_.resize(keep);
  return *this;
}

CString& CString::TrimRight(char ch) {
  char set[2] = {ch, '\0'};
  return TrimRight(set);
}

CString& CString::MakeLower() {
  for (size_t i = 0; i < s_.size(); i += CharLen(s_, i)) {
    // Trail bytes can fall in the range A to Z, and changing one would turn it into another
    // character; hence the length test.
    if (CharLen(s_, i) == 1 && s_[i] >= 'A' && s_[i] <= 'Z') s_[i] = static_cast<char>(s_[i] - 'A' + 'a');
  }
  return *this;
}

CString& CString::MakeUpper() {
  for (size_t i = 0; i < s_.size(); i += CharLen(s_, i)) {
    if (CharLen(s_, i) == 1 && s_[i] >= 'a' && s_[i] <= 'z') s_[i] = static_cast<char>(s_[i] - 'a' + 'A');
  }
  return *this;
}

CString& CString::MakeReverse() {
  std::string out;
  // Characters go to the front as whole units, so the two bytes of a double-byte character keep
  // their order.
  for (size_t i = 0; i < s_.size(); i += CharLen(s_, i)) out.insert(0, s_, i, CharLen(s_, i));
  s_.swap(out);
  return *this;
}

void CString::FormatV(const char* format, va_list args) {
  s_.clear();
  if (format == nullptr) return;
  va_list copy;
  // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
  // pass that writes.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A formatting error and an empty result both leave the string empty, as it was cleared above.
  if (n <= 0) return;
  // One extra byte takes the terminating zero: a result of 5 characters needs 6 bytes, and assign
  // then copies only the 5.
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, args);
  s_.assign(buf.data(), static_cast<size_t>(n));
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
  // The tail is built apart from this string, so arguments may point at this string's own text.
  CString tail;
  va_list args;
  va_start(args, format);
  tail.FormatV(format, args);
  va_end(args);
  s_ += tail.s_;
}

void CString::Append(const char* s, int length) {
  if (s && length > 0) s_.append(s, static_cast<size_t>(length));
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, const char* b) { return CString(a.str() + (b ? b : "")); }
CString operator+(const char* a, const CString& b) { return CString(std::string(a ? a : "") + b.str()); }
CString operator+(const CString& a, char b) { return CString(a.str() + b); }
