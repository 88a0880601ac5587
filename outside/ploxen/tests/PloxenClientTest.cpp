// The wall server's HTTP client against real httplib servers on loopback.
#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "ploxen/PloxenClient.h"
#include "testbed/ListenInBackground.h"
#include "testbed/TestPki.h"

namespace {

// Answers every request with 207 and a text naming what arrived.
template <class Server>
struct Peer {
  // Passes its arguments on to the server: none for plain HTTP, certificate and key files for
  // HTTPS.
  template <class... A>
  explicit Peer(A&&... args) : server(std::forward<A>(args)...) {
    server.set_error_handler([](const httplib::Request&, httplib::Response&) {});
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      std::string text = req.method + " " + req.path;
      // httplib has already decoded the names and values, so the text shows what the server
      // understood, not what was sent on the wire.
      for (const auto& [name, value] : req.params) text += "|" + name + "=" + value;
      text += "|type=" + req.get_header_value("Content-Type");
      res.status = req.path == "/missing" ? 404 : 207;
      res.set_content(text, "text/plain");
    };
    server.Get(".*", echo);
    server.Put(".*", echo);
    server.Post(".*", echo);
    server.Delete(".*", echo);
    // Binding happens before the thread starts, so port is final once the constructor returns.
    port = server.bind_to_any_port("127.0.0.1");
    thread = testbed::ListenInBackground(server);
  }
  // The stop has to come before the join, because the thread is busy listening until then.
  ~Peer() {
    server.stop();
    thread.join();
  }
  Server server;
  int port = 0;
  std::thread thread;
};

TEST(PloxenClient, RequestsCarryTheirOwnParameters) {
  Peer<httplib::Server> peer;
  ploxen::PloxenClient client;
  client.SetContentType("application/protobuf");
  // The length is given because the literal would otherwise end at its first zero and leave just
  // "a".
  const std::string zero("a\0b", 3);
  const struct {
    const char* method;
    const char* path;
    ploxen::Params params;
    int status;
    std::string body;
  } cases[] = {
      {"GET", "api/tvwall/data", {}, 207, "GET /api/tvwall/data|type=application/protobuf"},
      {"PUT", "api/tvwall/1/wnd/5/realplay", {{"url", "rtsp://h/x?a=1&b=2"}}, 207,
       "PUT /api/tvwall/1/wnd/5/realplay|url=rtsp://h/x?a=1&b=2|type=application/protobuf"},
      {"DELETE", "api/tvwall/1/wnd/5/realplay", {}, 207,
       "DELETE /api/tvwall/1/wnd/5/realplay|type=application/protobuf"},
      {"POST", "api/tvwall", {{"tvwall_name", "墙 1"}}, 207,
       "POST /api/tvwall|tvwall_name=墙 1|type=application/protobuf"},
      {"PUT", "p", {{"wnd", zero}}, 207, "PUT /p|wnd=" + zero + "|type=application/protobuf"},
      {"GET", "missing", {}, 404, "GET /missing|type=application/protobuf"},
  };
  for (const auto& c : cases) {
    // Old content shows that Send replaces the string instead of appending to it.
    std::string body = "stale";
    EXPECT_EQ(client.Send("127.0.0.1", peer.port, c.path, c.method, c.params, body), c.status)
        << c.method << " " << c.path;
    EXPECT_EQ(body, c.body) << c.method << " " << c.path;
  }
}

TEST(PloxenClient, NoAnswerGivesStatusZero) {
  int closedPort = 0;
  {
    // A peer that lives only for this block yields a port that was just free and is closed again
    // by its destructor.
    Peer<httplib::Server> gone;
    closedPort = gone.port;
  }
  ploxen::PloxenClient client;
  std::string body;
  EXPECT_EQ(client.Send("127.0.0.1", closedPort, "x", "GET", {}, body), 0);
  // An empty host and port 0 are turned down by Send itself, before any connection is tried.
  EXPECT_EQ(client.Send("", 80, "x", "GET", {}, body), 0);
  EXPECT_EQ(client.Send("127.0.0.1", 0, "x", "GET", {}, body), 0);
}

TEST(PloxenClient, HttpsVerifiesPeerAndHost) {
  testbed::TestPki pki;
  // The client settings are the same in each row and only the server's certificate differs, so a
  // status of 0 comes from the verification. The second row has the wrong host name, the third the
  // wrong issuer.
  const struct {
    const char* what;
    std::string cert, key;
    int status;
  } cases[] = {
      {"certificate of the trusted CA", pki.ServerCert(), pki.ServerKey(), 207},
      {"certificate for another host", pki.WrongHostCert(), pki.WrongHostKey(), 0},
      {"certificate of another CA", pki.OtherCaServerCert(), pki.OtherCaServerKey(), 0},
  };
  for (const auto& c : cases) {
    // A server takes its certificate when it is constructed, so every row needs a new peer.
    Peer<httplib::SSLServer> peer(c.cert.c_str(), c.key.c_str());
    ploxen::PloxenClient client;
    client.SetHttps(true, pki.CaFile());
    std::string body;
    EXPECT_EQ(client.Send("127.0.0.1", peer.port, "x", "GET", {}, body), c.status) << c.what;
  }
}

}  // namespace
