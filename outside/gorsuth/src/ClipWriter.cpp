/*
 * Copies the packets of one video stream into a container file without decoding them. Open picks
 * the container and opens the file, but nothing is written until Write meets a key frame; Begin
 * then makes the output stream and writes the header. Close writes the trailer and frees the
 * output. A failed header or packet sets m_failed, after which packets are ignored until the next
 * Open and Close returns false. The class does no locking of its own.
 */
#include "ClipWriter.h"

#include <algorithm>

ClipWriter::~ClipWriter() { Close(); }

bool ClipWriter::Open(const std::string& path) {
  Close();
  if (avformat_alloc_output_context2(&m_output, nullptr, nullptr, path.c_str()) < 0 || m_output == nullptr) {
    m_output = nullptr;
    return false;
  }
  // Formats with AVFMT_NOFILE do their own input and output and have no pb to open; Close makes
  // the same test.
  if (!(m_output->oformat->flags & AVFMT_NOFILE) && avio_open(&m_output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
    avformat_free_context(m_output);
    m_output = nullptr;
    return false;
  }
  m_started = m_failed = false;
  m_first = AV_NOPTS_VALUE;
  return true;
}

bool ClipWriter::Begin(const AVPacket* packet, const AVStream* stream, const AVCodecContext* decoder) {
  AVStream* out = avformat_new_stream(m_output, nullptr);
  if (out == nullptr || avcodec_parameters_copy(out->codecpar, stream->codecpar) < 0) return false;
  // A tag of the source container may not be valid in this one; zero lets the muxer choose.
  out->codecpar->codec_tag = 0;
  if (out->codecpar->width == 0 && decoder != nullptr) {
    out->codecpar->width = decoder->width;
    out->codecpar->height = decoder->height;
  }
  // A stream demuxed from MPEG-TS carries its parameter sets in band; a
  // container that wants them up front gets those of the first key frame.
  if (out->codecpar->extradata_size == 0) {
    size_t size = 0;
    const uint8_t* extra = av_packet_get_side_data(packet, AV_PKT_DATA_NEW_EXTRADATA, &size);
    const uint8_t* data = extra != nullptr ? extra : packet->data;
    if (extra == nullptr) size = static_cast<size_t>(packet->size);
    out->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (out->codecpar->extradata == nullptr) return false;
    std::copy(data, data + size, out->codecpar->extradata);
    out->codecpar->extradata_size = static_cast<int>(size);
  }
  out->time_base = stream->time_base;
  m_inBase = stream->time_base;
  return avformat_write_header(m_output, nullptr) >= 0;
}

void ClipWriter::Write(const AVPacket* packet, const AVStream* stream, const AVCodecContext* decoder) {
  if (m_output == nullptr || m_failed) return;
  if (!m_started) {
    if (!(packet->flags & AV_PKT_FLAG_KEY)) return;
    if (!Begin(packet, stream, decoder)) {
      m_failed = true;
      return;
    }
    m_started = true;
    // The decoding stamp is the earlier one when pictures are reordered. A key frame with dts 9000
    // and pts 12000 gets 0 and 3000.
    m_first = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
  }
  AVPacket* copy = av_packet_clone(packet);
  if (copy == nullptr) return;
  copy->stream_index = 0;
  if (copy->pts != AV_NOPTS_VALUE) copy->pts -= m_first;
  if (copy->dts != AV_NOPTS_VALUE) copy->dts -= m_first;
  // The muxer may have changed the time base while writing the header, so it is read back from the
  // stream.
  av_packet_rescale_ts(copy, m_inBase, m_output->streams[0]->time_base);
  copy->pos = -1;
  if (av_interleaved_write_frame(m_output, copy) < 0) m_failed = true;
  av_packet_free(&copy);
}

bool ClipWriter::Close() {
  if (m_output == nullptr) return false;
  const bool wrote = m_started && !m_failed;
  // A trailer may only follow a written header, and m_started is set only after Begin succeeded.
  if (m_started) av_write_trailer(m_output);
  if (!(m_output->oformat->flags & AVFMT_NOFILE)) avio_closep(&m_output->pb);
  avformat_free_context(m_output);
  m_output = nullptr;
  m_started = false;
  return wrote;
}
