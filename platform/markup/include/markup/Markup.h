// CMarkup: a cursor over an XML document, built on TinyXML.
//
// The cursor has a main position (an element at the current level) and a
// child position (an element among the main element's children). FindElem
// searches forward among the siblings behind the main position; a search
// that finds nothing leaves the position unchanged. IntoElem makes the main
// element the parent level, OutOfElem returns to it.
//
// Documents are loaded as they are: GBK bytes stay GBK, UTF-8 stays UTF-8
// (TinyXML's legacy mode passes the bytes through); texts come back in the
// document's own encoding.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

class CMarkup {
 public:
  CMarkup();
  explicit CMarkup(const std::string& doc);
  ~CMarkup();
  CMarkup(const CMarkup&) = delete;
  CMarkup& operator=(const CMarkup&) = delete;

  bool Load(const std::string& path);
  bool Save(const std::string& path) const;
  bool SetDoc(const std::string& doc);
  std::string GetDoc() const;
  bool IsWellFormed() const;
  std::string GetError() const;

  // Main position.
  bool FindElem(const char* name = nullptr);
  bool IntoElem();
  bool OutOfElem();
  void ResetPos();
  void ResetMainPos();
  std::string GetTagName() const;
  std::string GetData() const;
  std::string GetAttrib(const char* name) const;
  // The names of the main position's attributes, in document order.
  std::vector<std::string> GetAttribNames() const;
  bool SetData(const std::string& data);
  bool SetAttrib(const char* name, const std::string& value);
  bool AddElem(const char* name, const std::string& data = std::string());
  bool RemoveElem();

  // Child position.
  bool FindChildElem(const char* name = nullptr);
  void ResetChildPos();
  std::string GetChildData() const;
  std::string GetChildAttrib(const char* name) const;
  bool AddChildElem(const char* name, const std::string& data = std::string());
  bool SetChildData(const std::string& data);
  bool SetChildAttrib(const char* name, const std::string& value);

 private:
  std::unique_ptr<TiXmlDocument> doc_;
  TiXmlNode* parent_;     // the level the main position walks
  TiXmlElement* main_;    // main position, null before the first find
  TiXmlElement* child_;   // child position under main_
  std::string error_;
};
