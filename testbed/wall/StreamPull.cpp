/*
 * Pulls an RTSP stream on its own thread and decodes the video just to prove that pictures arrive.
 * The constructor starts Run, which calls Pull and passes its reason to `ended` unless a stop was
 * asked for. Two flags steer it: stop_ ends the loop and silences the report, while interrupt_
 * makes FFmpeg give up a blocking call. Both callbacks run on the pull's thread, which the
 * destructor joins, so whoever destroys a pull must not hold a lock they take.
 */
#include "StreamPull.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

namespace testbed {

namespace {

// FFmpeg polls this while it blocks; 1 makes the call in progress fail.
int Interrupted(void* interrupt) { return static_cast<std::atomic<bool>*>(interrupt)->load() ? 1 : 0; }

// A stop interrupts the reading; the close is let through, so that the
// media server is told the session ends.
struct InputCloser {
  std::atomic<bool>* interrupt;
  void operator()(AVFormatContext* c) const {
    interrupt->store(false);
    avformat_close_input(&c);
  }
};
// FFmpeg's free functions take the pointer's address in order to clear it, so each deleter passes
// its own copy.
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

}  // namespace

StreamPull::StreamPull(std::string url, std::function<void(int, int)> picture,
                       std::function<void(const std::string&)> ended)
    : url_(std::move(url)), picture_(std::move(picture)), ended_(std::move(ended)) {
  thread_ = std::thread([this] { Run(); });
}

StreamPull::~StreamPull() {
  // stop_ is set first: a read broken off by interrupt_ then finds it set, and Run does not report
  // a requested stop as an ended stream.
  stop_ = true;
  interrupt_ = true;
  thread_.join();
}

bool StreamPull::Pullable(const std::string& url) { return url.rfind("rtsp://", 0) == 0; }

void StreamPull::Run() {
  const std::string why = Pull();
  if (!stop_) ended_(why);
}

std::string StreamPull::Pull() {
  AVFormatContext* raw = avformat_alloc_context();
  if (raw == nullptr) return "out of memory";
  // Must be in place before opening, so that a stop can also break off the connecting.
  raw->interrupt_callback = AVIOInterruptCB{Interrupted, &interrupt_};
  AVDictionary* options = nullptr;
  av_dict_set(&options, "rtsp_transport", "tcp", 0);
  av_dict_set(&options, "timeout", "5000000", 0);
  // Limits the protocols FFmpeg itself may open while it handles the address.
  av_dict_set(&options, "protocol_whitelist", "rtsp,rtp,tcp,udp", 0);
  const int opened = avformat_open_input(&raw, url_.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return "cannot open the stream";
  // Ownership starts only here, because avformat_open_input frees the context itself when it
  // fails.
  std::unique_ptr<AVFormatContext, InputCloser> input(raw, InputCloser{&interrupt_});
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return "no stream information";
  const AVCodec* codec = nullptr;
  const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (video < 0 || codec == nullptr) return "no video in the stream";
  std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), input->streams[video]->codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    return "cannot decode the video";
  }
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  bool shown = false;
  // End of stream, a read error and an interruption all leave the loop here.
  while (!stop_ && av_read_frame(input.get(), packet.get()) >= 0) {
    // A packet the decoder rejects is skipped and the pull goes on.
    if (packet->stream_index == video && avcodec_send_packet(decoder.get(), packet.get()) >= 0) {
      // One packet may yield no picture or several, so the decoder is emptied before the next
      // packet.
      while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
        if (!shown) picture_(frame->width, frame->height);
        shown = true;
      }
    }
    // Releases the data of every packet read, including those of other streams.
    av_packet_unref(packet.get());
  }
  return "the stream ended";
}

}  // namespace testbed
