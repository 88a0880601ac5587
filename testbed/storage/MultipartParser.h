// Streaming reader of a multipart/form-data body: parts are handed on as
// their bytes arrive, so a large upload never sits in memory.
#pragma once

#include <functional>
#include <string>

class MultipartParser {
 public:
  struct PartHeader {
    std::string name;      // form field name
    std::string filename;  // empty for a plain field
  };
  using OnPart = std::function<void(const PartHeader&)>;
  using OnData = std::function<bool(const char* data, size_t size)>;  // false stops
  using OnPartEnd = std::function<bool()>;                             // false stops

  MultipartParser(std::string boundary, OnPart onPart, OnData onData, OnPartEnd onPartEnd);

  // The boundary parameter of a Content-Type value (the media type compared
  // without regard to case, as HTTP has it); empty when there is none.
  static std::string BoundaryOf(const std::string& contentType);

  // False once the body is malformed or a callback said stop.
  bool Feed(const char* data, size_t size);
  // True when the closing delimiter has been read.
  bool Complete() const { return state_ == State::Done; }

 private:
  enum class State { Preamble, Headers, Body, AfterDelimiter, Done, Failed };
  bool Step();
  bool ParseHeaders(const std::string& block);

  std::string delimiter_;  // "\r\n--" + boundary
  OnPart onPart_;
  OnData onData_;
  OnPartEnd onPartEnd_;
  State state_ = State::Preamble;
  std::string buffer_;
};
