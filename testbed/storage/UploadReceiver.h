// Receives the body of a multipart upload: the plain fields in memory, the
// part named "file" streamed into a file with its MD5 taken on the way.
#pragma once

#include <httplib.h>
#include <openssl/evp.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "MultipartParser.h"

class UploadReceiver {
 public:
  explicit UploadReceiver(std::string filePath);
  ~UploadReceiver();
  UploadReceiver(const UploadReceiver&) = delete;
  UploadReceiver& operator=(const UploadReceiver&) = delete;

  // Reads the whole body; `gate` is asked before each piece of it is used
  // (false stops). True when the body was complete and had a file part.
  bool Read(const httplib::Request& req, const httplib::ContentReader& reader,
            const std::function<bool(size_t)>& gate);

  const std::map<std::string, std::string>& form() const { return form_; }
  const std::string& fileName() const { return fileName_; }
  int64_t fileBytes() const { return fileBytes_; }
  const std::string& md5() const { return md5_; }

 private:
  void OnPart(const MultipartParser::PartHeader& header);
  bool OnData(const char* data, size_t size);
  bool OnPartEnd();

  std::string filePath_;
  std::ofstream out_;
  EVP_MD_CTX* digest_;
  std::string md5_;
  std::map<std::string, std::string> form_;
  std::string fieldName_;
  std::string field_;
  std::string fileName_;
  bool inFile_ = false;
  bool sawFile_ = false;
  int64_t fileBytes_ = 0;
};
