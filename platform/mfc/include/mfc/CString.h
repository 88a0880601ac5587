// CString: a narrow string of GBK bytes with the members the programs use.
//
// Searching, replacing and case changes step over double-byte characters:
// a GBK trail byte may look like an ASCII letter or a backslash, and must
// never match or change on its own.
#pragma once

#include <cstdarg>
#include <string>

#include "winapi/wintypes.h"

class CString {
 public:
  CString() = default;
  CString(const char* s) : s_(s ? s : "") {}  // NOLINT: implicit as on the platform
  CString(const char* s, int length);
  CString(const std::string& s) : s_(s) {}  // NOLINT
  CString(char ch, int repeat = 1);

  CString& operator=(const char* s);
  CString& operator=(const std::string& s);
  CString& operator+=(const CString& s);
  CString& operator+=(const char* s);
  CString& operator+=(char ch);

  operator const char*() const { return s_.c_str(); }  // NOLINT
  const char* GetString() const { return s_.c_str(); }
  const std::string& str() const { return s_; }

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  char GetAt(int index) const;
  void SetAt(int index, char ch);
  char operator[](int index) const { return GetAt(index); }

  // A writable buffer of at least minLength bytes; ReleaseBuffer ends the
  // text at its first zero (or at newLength when given).
  char* GetBuffer(int minLength = 0);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  int Compare(const char* s) const;
  int CompareNoCase(const char* s) const;

  // Byte index of the first match at or after start, or -1.
  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* chars) const;

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanExcluding(const char* chars) const;

  // Number of replacements or removals made.
  int Replace(char oldCh, char newCh);
  int Replace(const char* oldText, const char* newText);
  int Remove(char ch);
  int Insert(int index, const char* s);
  int Delete(int index, int count = 1);

  CString& Trim();
  CString& Trim(const char* chars);
  CString& Trim(char ch);
  CString& TrimLeft();
  CString& TrimLeft(const char* chars);
  CString& TrimLeft(char ch);
  CString& TrimRight();
  CString& TrimRight(const char* chars);
  CString& TrimRight(char ch);

  CString& MakeLower();
  CString& MakeUpper();
  CString& MakeReverse();

  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list args);
  void Append(const char* s, int length);

 private:
  std::string s_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const CString& b) { return !(b == a); }
inline bool operator<(const CString& a, const CString& b) { return a.str() < b.str(); }
inline bool operator>(const CString& a, const CString& b) { return b < a; }
inline bool operator<=(const CString& a, const CString& b) { return !(b < a); }
inline bool operator>=(const CString& a, const CString& b) { return !(a < b); }

using CStringA = CString;
using LPCTSTR = const char*;
