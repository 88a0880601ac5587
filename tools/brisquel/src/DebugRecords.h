// What the debug tool has received: the rows of its list, newest first, the
// record behind each row, the advice per event code and the base folder that
// saves, copies and documents go to. Texts are GBK.
#pragma once

#include <deque>
#include <map>
#include <string>

struct DEBUG_ROW_INFO {
  int level;
  int code;
  std::string detail;
};

struct DebugRow {
  int key;  // -1: a row without a record of its own
  int level;
  std::string number;
  std::string text;
};

class DebugRecords {
 public:
  // The list's level word: information, warning (1), error (2 and above).
  static std::string LevelWord(int level);

  // Stores the record under the next key and puts its row on top; the key.
  int AddMessage(int level, int code, const std::string& text, const std::string& detail);
  // A row with no record behind it.
  void AddNote(int level, const std::string& text) { InsertRow(level, text, -1); }
  // Rows go and keys start at 0 again; stored records stay until replaced.
  void Clear();

  void PutAdvice(int code, const std::string& advice) { advice_[code] = advice; }
  // Entries of the configuration file replace those of the same code; a
  // file that cannot be read or parsed changes nothing.
  void LoadAdviceMap(const std::string& configPath, const std::string& adviceFolder);
  const std::string* AdviceFor(int code) const;

  // The detail box's text for a row's key: its advice, a blank line, its
  // detail; "" when the key has no record.
  std::string DetailText(int key) const;
  // The save file's text, oldest row first.
  std::string SaveText() const;

  const std::deque<DebugRow>& rows() const { return rows_; }

 private:
  void InsertRow(int level, const std::string& text, int key);

  std::map<int, DEBUG_ROW_INFO> records_;
  std::map<int, std::string> advice_;
  std::deque<DebugRow> rows_;
  int nextKey_ = 0;
};
