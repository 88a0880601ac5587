/*
 * Writes one upload's file part to disk while hashing it, and collects the plain fields. Read
 * picks one of two parsers by the spelling of the media type; both lead to OnPart, OnData and
 * OnPartEnd, which share inFile_ to tell file bytes from field text. An object serves a single
 * Read, because the digest is finalised there.
 */
#include "UploadReceiver.h"

namespace {

// Plain fields are small; a larger one is not what the client sends.
constexpr size_t kMaxField = 64 * 1024;

}  // namespace

UploadReceiver::UploadReceiver(std::string filePath) : filePath_(std::move(filePath)), digest_(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(digest_, EVP_md5(), nullptr);
}

UploadReceiver::~UploadReceiver() { EVP_MD_CTX_free(digest_); }

void UploadReceiver::OnPart(const MultipartParser::PartHeader& header) {
  fieldName_ = header.name;
  field_.clear();
  inFile_ = header.name == "file";
  if (inFile_) {
    sawFile_ = true;
    fileName_ = header.filename;
    out_.open(filePath_, std::ios::binary | std::ios::trunc);
  }
}

bool UploadReceiver::OnData(const char* data, size_t size) {
  if (!inFile_) {
    field_.append(data, size);
    // Reaching 65536 bytes already stops the read, so the longest accepted field has 65535.
    return field_.size() < kMaxField;
  }
  out_.write(data, static_cast<std::streamsize>(size));
  EVP_DigestUpdate(digest_, data, size);
  fileBytes_ += static_cast<int64_t>(size);
  return static_cast<bool>(out_);
}

bool UploadReceiver::OnPartEnd() {
  if (inFile_) {
    out_.close();
    inFile_ = false;
  } else {
    form_[fieldName_] = field_;
  }
  return true;
}

bool UploadReceiver::Read(const httplib::Request& req, const httplib::ContentReader& reader,
                          const std::function<bool(size_t)>& gate) {
  bool complete = false;
  if (req.is_multipart_form_data()) {
    // The standard lower-case spelling is parsed by the server library.
    bool open = false;
    complete = reader(
        [&](const httplib::MultipartFormData& part) {
          // The library reports no end of a part, so the start of the next one closes the
          // previous; the last is closed after the reader returns.
          if (open && !OnPartEnd()) return false;
          OnPart({part.name, part.filename});
          open = true;
          return true;
        },
        [&](const char* data, size_t size) { return gate(size) && OnData(data, size); });
    if (complete && open) OnPartEnd();
  } else {
    // Any other spelling of the media type ("Multipart/form-data").
    MultipartParser parser(
        MultipartParser::BoundaryOf(req.get_header_value("Content-Type")),
        [this](const MultipartParser::PartHeader& h) { OnPart(h); },
        [this](const char* data, size_t size) { return OnData(data, size); }, [this] { return OnPartEnd(); });
    complete = reader([&](const char* data, size_t size) { return gate(size) && parser.Feed(data, size); }) &&
               parser.Complete();
  }
  // Still open only if the body stopped inside the file part.
  if (out_.is_open()) out_.close();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(digest_, digest, &size);
  static const char kHex[] = "0123456789abcdef";
  for (unsigned i = 0; i < size; ++i) {
    // High half first, so byte 0x3f becomes "3f".
    md5_.push_back(kHex[digest[i] >> 4]);
    md5_.push_back(kHex[digest[i] & 15]);
  }
  // A well-formed body without a part named "file" counts as incomplete.
  return complete && sawFile_;
}
