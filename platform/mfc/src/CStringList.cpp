/*
 * Keeps strings in a doubly linked list and hands out nodes as POSITION values. Insertions end up
 * in InsertBefore or InsertAfter, and removals go through RemoveAt, which keeps head_, tail_, the
 * links and count_ in step. A POSITION stays good until its own node is removed. The head and tail
 * accessors need a list that is not empty.
 */
#include "mfc/CStringList.h"

CStringList::~CStringList() { RemoveAll(); }

POSITION CStringList::AddHead(const char* s) {
  // An empty list must go to InsertAfter, because InsertBefore with a null position calls back
  // here.
  return head_ ? InsertBefore(Pos(head_), s) : InsertAfter(nullptr, s);
}

POSITION CStringList::AddTail(const char* s) { return InsertAfter(Pos(tail_), s); }

CString& CStringList::GetHead() { return head_->value; }
CString& CStringList::GetTail() { return tail_->value; }

CString CStringList::RemoveHead() {
  // The value is copied out first, since RemoveAt deletes the node that holds it.
  CString v = head_->value;
  RemoveAt(Pos(head_));
  return v;
}

CString CStringList::RemoveTail() {
  CString v = tail_->value;
  RemoveAt(Pos(tail_));
  return v;
}

void CStringList::RemoveAll() {
  while (head_) RemoveAt(Pos(head_));
}

CString& CStringList::GetNext(POSITION& pos) {
  Node* n = NodeOf(pos);
  // The position moves on before the value is returned, and becomes null after the last node.
  pos = Pos(n->next);
  return n->value;
}

CString& CStringList::GetPrev(POSITION& pos) {
  Node* n = NodeOf(pos);
  pos = Pos(n->prev);
  return n->value;
}

CString& CStringList::GetAt(POSITION pos) { return NodeOf(pos)->value; }

void CStringList::SetAt(POSITION pos, const char* s) { NodeOf(pos)->value = s; }

// Where a neighbour is missing, head_ or tail_ is updated in its place. The node itself is not
// freed.
void CStringList::Unlink(Node* n) {
  (n->prev ? n->prev->next : head_) = n->next;
  (n->next ? n->next->prev : tail_) = n->prev;
  --count_;
}

void CStringList::RemoveAt(POSITION pos) {
  Node* n = NodeOf(pos);
  if (n == nullptr) return;
  Unlink(n);
  delete n;
}

POSITION CStringList::InsertBefore(POSITION pos, const char* s) {
  Node* at = NodeOf(pos);
  if (at == nullptr) return AddHead(s);
  Node* n = new Node{CString(s), at->prev, at};
  (at->prev ? at->prev->next : head_) = n;
  at->prev = n;
  ++count_;
  return Pos(n);
}

// A null pos on an empty list makes the first node.
POSITION CStringList::InsertAfter(POSITION pos, const char* s) {
  Node* at = NodeOf(pos);
  Node* n = new Node{CString(s), at, at ? at->next : nullptr};
  if (at) {
    (at->next ? at->next->prev : tail_) = n;
    at->next = n;
  } else {
    head_ = tail_ = n;
  }
  ++count_;
  return Pos(n);
}

POSITION CStringList::Find(const char* s, POSITION startAfter) const {
  // The search begins after the given node, so passing the last hit finds the next one.
  Node* n = startAfter ? NodeOf(startAfter)->next : head_;
  for (; n; n = n->next) {
    if (n->value == s) return Pos(n);
  }
  return nullptr;
}

POSITION CStringList::FindIndex(int index) const {
  if (index < 0) return nullptr;
  // An index past the end runs n down to null, which is returned as no position.
  Node* n = head_;
  while (n && index-- > 0) n = n->next;
  return Pos(n);
}
