/*
 * Makes one decoder channel show or drop a stream, using a fresh connection for each call. Show
 * connects, logs in, sends the channel with the url and logs out; the connection closes when Show
 * returns. Each step is one request followed by one answer, where status 0 means done. Failures
 * come back as text for the caller, and nothing is kept between calls.
 */
#include "DecoderLink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "druvex/DruvexWire.h"

namespace testbed {

namespace {

// A text field of a fixed width, cut to leave its closing zero.
void PutField(std::string& out, const std::string& text, size_t width) {
  // With width 64, "admin" becomes 5 letters and 59 zeros, and an 80-letter text keeps its first
  // 63 letters and one zero.
  std::string field = text.substr(0, width - 1);
  field.resize(width, '\0');
  out += field;
}

// Owns the socket for one exchange; a failed connection leaves fd_ at -1, which Open() reports.
class Connection {
 public:
  explicit Connection(const vms::DecoderInfo& decoder) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(decoder.port()));
    // Takes a numeric IPv4 address only; a host name leaves the link closed.
    if (inet_pton(AF_INET, decoder.ip_addr().c_str(), &addr.sin_addr) != 1) return;
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A decoder that does not answer must not hold the wall server.
    const timeval limit{5, 0};
    // Set before connect, since on Linux the send limit bounds connecting too. The five seconds
    // apply to each blocking call, not to the exchange as a whole.
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Connection() {
    if (fd_ >= 0) close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Open() const { return fd_ >= 0; }
  // The decoder's status for the request, or -1 when the link failed.
  int64_t Ask(uint32_t kind, const std::string& body) const {
    uint32_t status = 0;
    int32_t value = 0;
    if (!druvex_wire::SendRequest(fd_, kind, body) || !druvex_wire::ReadAnswer(fd_, status, value)) return -1;
    // The wider signed type keeps -1 apart from every 32-bit status, even 4294967295.
    return status;
  }

 private:
  int fd_ = -1;
};

}  // namespace

std::string DecoderLink::Show(const vms::DecoderInfo& decoder, int channel, const std::string& url) {
  const std::string where = decoder.ip_addr() + ":" + std::to_string(decoder.port());
  Connection link(decoder);
  if (!link.Open()) return "the decoder at " + where + " cannot be reached";
  std::string login;
  PutField(login, decoder.user_name(), 64);
  PutField(login, decoder.password(), 64);
  if (link.Ask(druvex_wire::LOGIN, login) != 0) return "the decoder at " + where + " refused the login";
  std::string body;
  // The channel comes first and the url fills the rest, without a closing zero; for a stop the
  // body is the channel alone.
  druvex_wire::PutInt(body, channel);
  body += url;
  const int64_t status = link.Ask(url.empty() ? druvex_wire::DYNAMIC_STOP : druvex_wire::DYNAMIC_START, body);
  // Logs out after a refusal too; its result does not change what Show returns.
  link.Ask(druvex_wire::LOGOUT, std::string());
  if (status != 0) {
    return "the decoder at " + where + " refused channel " + std::to_string(channel) + " (" +
           std::to_string(status) + ")";
  }
  return std::string();
}

}  // namespace testbed
