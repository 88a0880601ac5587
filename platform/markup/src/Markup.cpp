/*
 * Implements a cursor over a TinyXML tree that finds, reads and changes elements. Three pointers
 * describe the position: the parent level, the main element in it and a child of that element.
 * They point into the tree without owning it, so replacing the document has to reset them, and
 * moving the main element clears the child. Finding moves forward from the current element, and
 * adding inserts behind it, so repeated calls walk or build the siblings in order. The main and
 * child operations share the helpers at the top.
 */
#include "markup/Markup.h"

#include <tinyxml.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// A name of null matches any element.
bool Matches(const TiXmlElement* e, const char* name) {
  // An empty name matches any element too.
  return name == nullptr || *name == '\0' || std::strcmp(e->Value(), name) == 0;
}

TiXmlElement* NextElement(TiXmlNode* parent, TiXmlElement* after, const char* name) {
  // The search starts behind `after`, so repeating it steps to the next match; without `after` it
  // starts at the first child.
  TiXmlElement* e = after != nullptr ? after->NextSiblingElement() : parent->FirstChildElement();
  for (; e != nullptr; e = e->NextSiblingElement()) {
    if (Matches(e, name)) return e;
  }
  return nullptr;
}

std::string TextOf(const TiXmlElement* e) {
  if (e == nullptr) return {};
  std::string text;
  for (const TiXmlNode* n = e->FirstChild(); n != nullptr; n = n->NextSibling()) {
    // Only direct text counts; comments and child elements are skipped, so <p>a<b/>c</p> gives
    // "ac".
    if (const TiXmlText* t = n->ToText()) text += t->Value();
  }
  return text;
}

bool SetTextOf(TiXmlElement* e, const std::string& data) {
  // Clear deletes all children, so an element with child elements is refused. This also keeps the
  // child position from pointing at a deleted node.
  if (e == nullptr || e->FirstChildElement() != nullptr) return false;
  e->Clear();
  // The element takes ownership of the text node. Empty data adds none, which leaves the element
  // without content.
  if (!data.empty()) e->LinkEndChild(new TiXmlText(data));
  return true;
}

std::string AttribOf(const TiXmlElement* e, const char* name) {
  if (e == nullptr || name == nullptr) return {};
  const char* v = e->Attribute(name);
  // A missing attribute and an empty one both come back as "".
  return v == nullptr ? std::string() : std::string(v);
}

TiXmlElement* NewElement(const char* name, const std::string& data) {
  auto* e = new TiXmlElement(name);
  if (!data.empty()) e->LinkEndChild(new TiXmlText(data));
  return e;
}

// Inserts `e` behind `after` under `parent`, or at the end without `after`.
TiXmlElement* InsertBehind(TiXmlNode* parent, TiXmlElement* after, TiXmlElement* e) {
  // Both calls insert a copy of the element, so the original is deleted whether or not they
  // succeed. Callers must go on with the returned pointer, not with `e`.
  TiXmlNode* placed = after != nullptr ? parent->InsertAfterChild(after, *e) : parent->InsertEndChild(*e);
  delete e;
  return placed != nullptr ? placed->ToElement() : nullptr;
}

}  // namespace

// parent_ is taken from doc_, which works because doc_ is declared, and so initialized, first.
CMarkup::CMarkup() : doc_(std::make_unique<TiXmlDocument>()), parent_(doc_.get()), main_(nullptr), child_(nullptr) {}

CMarkup::CMarkup(const std::string& doc) : CMarkup() { SetDoc(doc); }

CMarkup::~CMarkup() = default;

bool CMarkup::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A failed load leaves an empty document, not the previous one.
    doc_ = std::make_unique<TiXmlDocument>();
    ResetPos();
    error_ = "cannot open " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return SetDoc(ss.str());
}

bool CMarkup::Save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << GetDoc();
  return static_cast<bool>(out.flush());
}

bool CMarkup::SetDoc(const std::string& text) {
  doc_ = std::make_unique<TiXmlDocument>();
  // The old tree is gone, so the positions into it must be dropped at once.
  ResetPos();
  error_.clear();
  std::string body = text;
  // Removes a UTF-8 byte order mark, so GetDoc does not return it.
  if (body.compare(0, 3, "\xEF\xBB\xBF") == 0) body.erase(0, 3);
  // Empty text is accepted as an empty document, though IsWellFormed is false for it as it has no
  // root.
  if (body.empty()) return true;
  // Legacy mode passes every byte through: GBK and UTF-8 documents keep
  // their own encoding, and GBK trail bytes never look like markup.
  doc_->Parse(body.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  if (doc_->Error()) {
    // The description is copied first, because the next line destroys the document that holds it.
    error_ = std::string(doc_->ErrorDesc()) + " (" + std::to_string(doc_->ErrorId()) + ")";
    doc_ = std::make_unique<TiXmlDocument>();
    ResetPos();
    return false;
  }
  return true;
}

// The text is printed anew from the tree with tabs and CRLF line ends, so the layout of the loaded
// text is not kept.
std::string CMarkup::GetDoc() const {
  TiXmlPrinter printer;
  printer.SetIndent("\t");
  printer.SetLineBreak("\r\n");
  doc_->Accept(&printer);
  return printer.Str();
}

bool CMarkup::IsWellFormed() const { return doc_->RootElement() != nullptr; }

std::string CMarkup::GetError() const { return error_; }

bool CMarkup::FindElem(const char* name) {
  TiXmlElement* found = NextElement(parent_, main_, name);
  if (found == nullptr) return false;
  main_ = found;
  // The child position belonged to the element just left.
  child_ = nullptr;
  return true;
}

bool CMarkup::IntoElem() {
  if (main_ == nullptr) return false;
  parent_ = main_;
  // The child position becomes the main one, so the next FindElem inside starts behind it. After
  // ResetChildPos it starts at the first child.
  main_ = child_;
  child_ = nullptr;
  return true;
}

bool CMarkup::OutOfElem() {
  // The document node is the top level and has nothing above it.
  if (parent_ == doc_.get()) return false;
  // Mirrors IntoElem: the element just left stays as the child position, so FindChildElem goes on
  // behind it. main_ must be set from parent_ before parent_ moves up.
  child_ = main_;
  main_ = parent_->ToElement();
  parent_ = parent_->Parent();
  return true;
}

void CMarkup::ResetPos() {
  parent_ = doc_.get();
  main_ = nullptr;
  child_ = nullptr;
}

// Unlike ResetPos this stays at the current level, and the next FindElem starts at its first
// element.
void CMarkup::ResetMainPos() {
  main_ = nullptr;
  child_ = nullptr;
}

std::string CMarkup::GetTagName() const { return main_ != nullptr ? main_->Value() : std::string(); }

std::string CMarkup::GetData() const { return TextOf(main_); }

std::string CMarkup::GetAttrib(const char* name) const { return AttribOf(main_, name); }

std::vector<std::string> CMarkup::GetAttribNames() const {
  std::vector<std::string> names;
  if (main_ == nullptr) return names;
  for (const TiXmlAttribute* a = main_->FirstAttribute(); a != nullptr; a = a->Next()) names.emplace_back(a->Name());
  return names;
}

bool CMarkup::SetData(const std::string& data) { return SetTextOf(main_, data); }

bool CMarkup::SetAttrib(const char* name, const std::string& value) {
  if (main_ == nullptr || name == nullptr) return false;
  main_->SetAttribute(name, value.c_str());
  return true;
}

bool CMarkup::AddElem(const char* name, const std::string& data) {
  if (name == nullptr || *name == '\0') return false;
  // A document has one root element.
  if (parent_ == doc_.get() && doc_->RootElement() != nullptr) return false;
  TiXmlElement* placed = InsertBehind(parent_, main_, NewElement(name, data));
  if (placed == nullptr) return false;
  // The new element becomes the main position, so adding a, then b gives a, b.
  main_ = placed;
  child_ = nullptr;
  return true;
}

bool CMarkup::RemoveElem() {
  if (main_ == nullptr) return false;
  // Looked up before RemoveChild, which deletes the node.
  TiXmlNode* prev = main_->PreviousSibling();
  while (prev != nullptr && prev->ToElement() == nullptr) prev = prev->PreviousSibling();
  parent_->RemoveChild(main_);
  // Stepping back keeps a search loop going: with a, b, c and b removed, the position is a and the
  // next FindElem gives c. After removing the first element it is null, and the search starts with
  // the new first one.
  main_ = prev != nullptr ? prev->ToElement() : nullptr;
  child_ = nullptr;
  return true;
}

bool CMarkup::FindChildElem(const char* name) {
  // Without a main position the first element of the level is taken, and it stays selected even if
  // no child matches.
  if (main_ == nullptr && !FindElem()) return false;
  TiXmlElement* found = NextElement(main_, child_, name);
  if (found == nullptr) return false;
  child_ = found;
  return true;
}

void CMarkup::ResetChildPos() { child_ = nullptr; }

std::string CMarkup::GetChildData() const { return TextOf(child_); }

std::string CMarkup::GetChildAttrib(const char* name) const { return AttribOf(child_, name); }

bool CMarkup::AddChildElem(const char* name, const std::string& data) {
  // Unlike FindChildElem this does not pick a main element by itself; one must be selected.
  if (main_ == nullptr || name == nullptr || *name == '\0') return false;
  TiXmlElement* placed = InsertBehind(main_, child_, NewElement(name, data));
  if (placed == nullptr) return false;
  // The next AddChildElem inserts behind this one, which keeps the order of the calls.
  child_ = placed;
  return true;
}

bool CMarkup::SetChildData(const std::string& data) { return SetTextOf(child_, data); }

bool CMarkup::SetChildAttrib(const char* name, const std::string& value) {
  // Fails until a child has been found or added under the current main element.
  if (child_ == nullptr || name == nullptr) return false;
  child_->SetAttribute(name, value.c_str());
  return true;
}
