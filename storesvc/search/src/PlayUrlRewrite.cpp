#include "storesvc/PlayUrlRewrite.h"

#include <strings.h>
#include <tinyxml.h>

#include "storesvc/LogMask.h"
#include "storesvc/SearchLog.h"
#include "storesvc/XmlText.h"
#include "storesvc/xpath_processor.h"

namespace storesvc {

namespace {

constexpr size_t kSchemeLength = 7;  // "rtsp://"

bool isRtspUrl(const std::string& url) {
  return url.size() >= kSchemeLength && strncasecmp(url.c_str(), "rtsp://", kSchemeLength) == 0;
}

// Starts `out` with "rtsp://", or with credentials kept with everything up
// to the first "@"; room is made for `more` bytes after it.
void startWithPrefix(std::string& out, const std::string& url, bool keepCredentials, size_t more) {
  const size_t at = keepCredentials ? url.find('@') : std::string::npos;
  const size_t length = at == std::string::npos ? kSchemeLength : at + 1;
  out.reserve(length + more);
  if (at == std::string::npos) {
    out.assign("rtsp://");
  } else {
    out.assign(url, 0, length);
  }
}

// The first child text node of a selected element, or nullptr.
TiXmlText* textNodeOf(TiXmlNode* node) {
  TiXmlNode* first = node == nullptr ? nullptr : node->FirstChild();
  return first == nullptr ? nullptr : first->ToText();
}

template <class Rewrite>
void rewriteSelection(TiXmlElement* root, const char* expression, Rewrite rewrite) {
  TinyXPath::xpath_processor processor(root, expression);
  const size_t count = processor.node_set_count();
  for (size_t i = 0; i < count; ++i) {
    TiXmlText* text = textNodeOf(processor.node_at(i));
    if (text == nullptr || text->ValueStr().empty() || !isRtspUrl(text->ValueStr())) continue;
    std::string url = rewrite(text->ValueStr());
    if (!url.empty()) text->SetValue(url);
  }
}

}  // namespace

bool rebuildPlayUrls(const PlayUrlTarget& target, const std::string& answer, std::string& result, const char* fn) {
  TiXmlDocument doc;
  if (!parseXmlDocument(doc, answer)) {
    HALV_LOG(MIRREL_ERROR, fn, "[qor_errorcode=%d] xmlDoc Parse failed, xmlDoc ErrorId=%d, ErrorDesc=%s, inPutXml=%s", -1,
             doc.ErrorId(), doc.ErrorDesc(), maskSecretsForLog(answer).c_str());
    return false;
  }
  TiXmlElement* root = doc.FirstChildElement();
  const std::string hostPort = target.streamIp + ":" + std::to_string(target.streamPort);

  // rtsp://host:port/path -> prefix + stream address + path; the former host
  // part, with any credentials in it, goes.
  // Built in place, one string per URL: answers carry thousands of them.
  auto replaceHost = [&](const std::string& url) {
    const size_t slash = url.find('/', kSchemeLength);  // the path starts behind it
    const size_t pathStart = slash == std::string::npos ? url.size() : slash + 1;
    std::string rebuilt;
    startWithPrefix(rebuilt, url, target.keepCredentials, hostPort.size() + 1 + url.size() - pathStart);
    rebuilt += hostPort;
    rebuilt += '/';
    rebuilt.append(url, pathStart, std::string::npos);
    return rebuilt;
  };
  rewriteSelection(root, "//SegmentListPlayUrl", replaceHost);
  rewriteSelection(root, "//PlayURL", replaceHost);

  if (target.directUrls) {
    // Two lines per URL: with thousands of records, asked once whether anyone reads them.
    const bool logTails = mirrel_enabled(MIRREL_INFO, HALVORING_LOG_MODULE);
    rewriteSelection(root, "//DirectPlayURL", [&](const std::string& url) {
      const size_t file = url.find("/file/");
      if (file == std::string::npos) return std::string();
      if (logTails) {
        const std::string tail = url.substr(file);
        HALV_LOG(MIRREL_INFO, fn, "iStrLength=%d", static_cast<int>(tail.size()));
        HALV_LOG(MIRREL_INFO, fn, "strTempString=%s", maskSecretsForLog(tail).c_str());
      }
      std::string rebuilt;
      startWithPrefix(rebuilt, url, target.keepCredentials, hostPort.size() + url.size() - file);
      rebuilt += hostPort;
      rebuilt.append(url, file, std::string::npos);
      const size_t vodip = rebuilt.find("vodip=");
      if (!target.receiveIp.empty() && vodip != std::string::npos) {
        // The old value, up to the next "&" or the end, gives way to the receive address.
        const size_t valueStart = vodip + 6;
        const size_t amp = rebuilt.find('&', vodip);
        rebuilt.replace(valueStart, (amp == std::string::npos ? rebuilt.size() : amp) - valueStart, target.receiveIp);
      }
      return rebuilt;
    });
  }

  TiXmlPrinter printer;
  doc.Accept(&printer);
  result = printer.Str();
  return true;
}

bool rebuildPlayUrls(const std::string& streamIp, int streamPort, const std::string& answer, std::string& result,
                     const char* fn) {
  PlayUrlTarget target;
  target.streamIp = streamIp;
  target.streamPort = streamPort;
  return rebuildPlayUrls(target, answer, result, fn);
}

}  // namespace storesvc
