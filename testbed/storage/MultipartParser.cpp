/*
 * Splits a multipart/form-data body into its parts as the bytes arrive, in pieces of any size.
 * Feed collects bytes in buffer_ and runs Step until it can go no further; Step moves from
 * preamble to delimiter, headers and body, then back to the delimiter. For each part the callbacks
 * run in the order onPart_, onData_ once or more, onPartEnd_. Failed is final: from then on Feed
 * returns false.
 */
#include "MultipartParser.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The value of `key="..."` (or an unquoted one) inside a header value.
std::string ParamOf(const std::string& header, const std::string& key) {
  std::string lower = Lower(header);
  size_t at = 0;
  // The name must start the text or follow a semicolon or space, so looking for "name" passes over
  // the end of "filename=".
  while ((at = lower.find(key + "=", at)) != std::string::npos) {
    if (at == 0 || lower[at - 1] == ';' || lower[at - 1] == ' ') break;
    at += key.size();
  }
  if (at == std::string::npos) return "";
  size_t begin = at + key.size() + 1;
  if (begin < header.size() && header[begin] == '"') {
    size_t end = header.find('"', begin + 1);
    // Without a closing quote, the rest of the header is taken.
    return header.substr(begin + 1, end == std::string::npos ? std::string::npos : end - begin - 1);
  }
  size_t end = header.find(';', begin);
  std::string value = header.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

}  // namespace

// The delimiter includes the line end before it, which therefore never reaches onData_ as part of
// the content.
MultipartParser::MultipartParser(std::string boundary, OnPart onPart, OnData onData, OnPartEnd onPartEnd)
    : delimiter_("\r\n--" + boundary),
      onPart_(std::move(onPart)),
      onData_(std::move(onData)),
      onPartEnd_(std::move(onPartEnd)) {
  // The first delimiter may open the body without a line end before it.
  buffer_ = "\r\n";
}

std::string MultipartParser::BoundaryOf(const std::string& contentType) {
  if (Lower(contentType).rfind("multipart/form-data", 0) != 0) return "";
  return ParamOf(contentType, "boundary");
}

bool MultipartParser::Feed(const char* data, size_t size) {
  if (state_ == State::Failed) return false;
  buffer_.append(data, size);
  while (Step()) {
  }
  // True means only that nothing has failed so far, not that the closing delimiter has been seen.
  return state_ != State::Failed;
}

// Makes one move through the buffer; false when more bytes are needed.
bool MultipartParser::Step() {
  switch (state_) {
    case State::Preamble: {
      size_t at = buffer_.find(delimiter_);
      if (at == std::string::npos) return false;
      buffer_.erase(0, at + delimiter_.size());
      state_ = State::AfterDelimiter;
      return true;
    }
    case State::AfterDelimiter: {
      // Two bytes decide: "--" closes the body, a line end starts another part, and anything else
      // is an error.
      if (buffer_.size() < 2) return false;
      if (buffer_.compare(0, 2, "--") == 0) {
        state_ = State::Done;
        buffer_.clear();
        return false;
      }
      if (buffer_.compare(0, 2, "\r\n") != 0) {
        state_ = State::Failed;
        return false;
      }
      buffer_.erase(0, 2);
      state_ = State::Headers;
      return true;
    }
    case State::Headers: {
      size_t end = buffer_.find("\r\n\r\n");
      if (end == std::string::npos) return false;
      if (!ParseHeaders(buffer_.substr(0, end))) {
        state_ = State::Failed;
        return false;
      }
      buffer_.erase(0, end + 4);
      state_ = State::Body;
      return true;
    }
    case State::Body: {
      size_t at = buffer_.find(delimiter_);
      if (at == std::string::npos) {
        // Keep what could be the start of a delimiter.
        size_t safe = buffer_.size() > delimiter_.size() ? buffer_.size() - delimiter_.size() : 0;
        // With a 10-byte delimiter and 100 bytes buffered, 90 go out and 10 stay, so a delimiter
        // split between two Feed calls is still found.
        if (safe > 0) {
          if (!onData_(buffer_.data(), safe)) state_ = State::Failed;
          buffer_.erase(0, safe);
        }
        return false;
      }
      // The size may be 0 here, for an empty part or when the earlier bytes have already gone out.
      if (!onData_(buffer_.data(), at) || !onPartEnd_()) {
        state_ = State::Failed;
        return false;
      }
      buffer_.erase(0, at + delimiter_.size());
      state_ = State::AfterDelimiter;
      return true;
    }
    case State::Done:
    case State::Failed:
      return false;
  }
  return false;
}

bool MultipartParser::ParseHeaders(const std::string& block) {
  PartHeader header;
  bool named = false;
  size_t begin = 0;
  while (begin <= block.size()) {
    size_t end = block.find("\r\n", begin);
    std::string line = block.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (Lower(line).rfind("content-disposition:", 0) == 0) {
      header.name = ParamOf(line, "name");
      header.filename = ParamOf(line, "filename");
      named = true;
    }
    if (end == std::string::npos) break;
    begin = end + 2;
  }
  // A part needs a Content-Disposition line, but an empty name in it is accepted.
  if (!named) return false;
  onPart_(header);
  return true;
}
