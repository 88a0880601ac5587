// CStringList: a doubly linked list of CString walked by POSITION.
#pragma once

#include <list>

#include "mfc/CMap.h"
#include "mfc/CString.h"

class CStringList {
 public:
  CStringList() = default;
  CStringList(const CStringList&) = delete;
  CStringList& operator=(const CStringList&) = delete;
  ~CStringList();

  int GetCount() const { return count_; }
  int GetSize() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }

  POSITION AddHead(const char* s);
  POSITION AddTail(const char* s);
  CString& GetHead();
  CString& GetTail();
  CString RemoveHead();
  CString RemoveTail();
  void RemoveAll();

  POSITION GetHeadPosition() const { return Pos(head_); }
  POSITION GetTailPosition() const { return Pos(tail_); }
  // The string at pos; pos moves to the next (or previous) one.
  CString& GetNext(POSITION& pos);
  CString& GetPrev(POSITION& pos);
  CString& GetAt(POSITION pos);
  void SetAt(POSITION pos, const char* s);
  void RemoveAt(POSITION pos);
  POSITION InsertBefore(POSITION pos, const char* s);
  POSITION InsertAfter(POSITION pos, const char* s);
  // Exact match at or after startAfter's successor; null when absent.
  POSITION Find(const char* s, POSITION startAfter = nullptr) const;
  POSITION FindIndex(int index) const;

 private:
  struct Node {
    CString value;
    Node* prev = nullptr;
    Node* next = nullptr;
  };
  static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
  static Node* NodeOf(POSITION p) { return reinterpret_cast<Node*>(p); }
  void Unlink(Node* n);

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
};
