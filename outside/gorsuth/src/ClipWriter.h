// Writes the packets of one video stream into a file without re-encoding,
// from the first key frame on, with time stamps from zero.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>

class ClipWriter {
 public:
  ClipWriter() = default;
  ~ClipWriter();
  ClipWriter(const ClipWriter&) = delete;
  ClipWriter& operator=(const ClipWriter&) = delete;

  // False when the file cannot be made (unknown ending, no folder, ...).
  bool Open(const std::string& path);
  bool IsOpen() const { return m_output != nullptr; }
  // The stream's packets, with the stream they belong to and its decoder
  // (which knows the picture size when the stream's header did not say).
  void Write(const AVPacket* packet, const AVStream* stream, const AVCodecContext* decoder);
  // Ends the file: true when it holds at least one picture.
  bool Close();

 private:
  bool Begin(const AVPacket* packet, const AVStream* stream, const AVCodecContext* decoder);

  AVFormatContext* m_output = nullptr;
  bool m_started = false;
  bool m_failed = false;
  int64_t m_first = AV_NOPTS_VALUE;
  AVRational m_inBase{1, 90000};
};
