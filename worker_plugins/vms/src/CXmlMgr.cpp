#include "CXmlMgr.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

#include "codepage/codepage.h"

namespace {

// A position in the document: lookups search the following siblings of the
// element found last under the current parent, and leave the position as
// it is when nothing is found.
class XmlCursor {
 public:
  explicit XmlCursor(TiXmlElement* parent) : m_parent(parent) {}

  TiXmlElement* Find(const char* name) {
    TiXmlElement* from = m_last == nullptr ? m_parent->FirstChildElement() : m_last->NextSiblingElement();
    for (TiXmlElement* e = from; e != nullptr; e = e->NextSiblingElement()) {
      if (std::strcmp(e->Value(), name) == 0) {
        m_last = e;
        return e;
      }
    }
    return nullptr;
  }
  TiXmlElement* Last() const { return m_last; }

 private:
  TiXmlElement* m_parent;
  TiXmlElement* m_last = nullptr;
};

const char* Text(const TiXmlElement* e) {
  const char* text = e != nullptr ? e->GetText() : nullptr;
  return text != nullptr ? text : "";
}

const char* Attr(const TiXmlElement* e, const char* name) {
  const char* value = e->Attribute(name);
  return value != nullptr ? value : "";
}

template <size_t N>
void Copy(char (&field)[N], const char* text) {
  codepage::CopyField(field, text);
}

void ReadCamera(XmlCursor& top, VmsPlayRealParam& record) {
  XmlCursor camera(top.Last());
  Copy(record.cameraIndexCode, Text(camera.Find("IndexCode")));
  camera.Find("ChanNo");
}

void ReadDev(TiXmlElement* dev, VmsPlayRealParam& record) {
  record.deviceType = std::atoi(Attr(dev, "devtype"));
  XmlCursor inside(dev);
  Copy(record.deviceIndexCode, Text(inside.Find("IndexCode")));
  inside.Find("Addr");
  if (TiXmlElement* auth = inside.Find("Auth")) {
    Copy(record.deviceUser, Attr(auth, "User"));
    Copy(record.devicePassword, Attr(auth, "Pwd"));
  }
}

void ReadMedia(TiXmlElement* media, VmsPlayRealParam& record) {
  record.transport = std::atoi(Attr(media, "Protocol")) == 1 ? 0 : 1;
  for (TiXmlElement* child = media->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (std::strcmp(child->Value(), "Vtdu") == 0) {
      VTDU_ADDR server;
      Copy(server.address, Attr(child, "IP"));
      server.port = std::atoi(Attr(child, "Port"));
      record.streamServers.push_back(server);
    } else if (std::strcmp(child->Value(), "yorlin") == 0) {
      Copy(record.accessServerAddress, Attr(child, "IP"));
      record.accessServerPort = std::atoi(Attr(child, "Port"));
      record.accessServerValid = record.accessServerAddress[0] != '\0' && record.accessServerPort > 0;
    }
  }
}

}  // namespace

int CXmlMgr::ParsePlayRealParam(VmsPlayRealParam& record, const std::string& text) {
  TiXmlDocument doc;
  doc.Parse(text.c_str());
  TiXmlElement* root = doc.RootElement();
  if (doc.Error() || root == nullptr) return 0;
  XmlCursor top(root);
  if (top.Find("Camera") == nullptr) return 0;
  ReadCamera(top, record);
  if (TiXmlElement* dev = top.Find("Dev")) ReadDev(dev, record);
  if (TiXmlElement* gateway = top.Find("Pargoss")) {
    Copy(record.gatewayAddress, Attr(gateway, "IP"));
    record.gatewayPort = std::atoi(Attr(gateway, "Port"));
  }
  if (TiXmlElement* voice = top.Find("Voice")) {
    XmlCursor inside(voice);
    const char* encode = Text(inside.Find("Encode"));
    if (std::strcmp(encode, "null") != 0) record.voiceEncoding = std::atoi(encode);
  }
  if (TiXmlElement* cascade = top.Find("Cascade")) {
    XmlCursor inside(cascade);
    if (TiXmlElement* id = inside.Find("Id")) record.cascadeId = std::atoi(Text(id));
    if (TiXmlElement* addr = inside.Find("Addr")) {
      Copy(record.cascadeAddress, Attr(addr, "IP"));
      record.cascadePort = std::atoi(Attr(addr, "Port"));
    }
  }
  if (TiXmlElement* media = top.Find("Media")) ReadMedia(media, record);
  return 1;
}
