// The local platform's video wall: the wall server with one wall of two
// windows, the decoder behind them, which pulls the camera a window is to
// show from the media server, and the two answers through which a client
// finds the wall (the wall search of the resource service and the wall
// application's list naming the wall server).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlatformSettings.h"
#include "soaptestbed/DremmickServer.h"
#include "soaptestbed/GemmrothServer.h"

namespace testbed {

class PlatformFront;
class WallDecoder;
class WallServer;

class PlatformWall {
 public:
  static constexpr const char* kAppCode = "WALL01";

  // `decoderFile` keeps what is pushed to the decoder.
  PlatformWall(const PlatformSettings& settings, const std::string& decoderFile);
  ~PlatformWall();
  PlatformWall(const PlatformWall&) = delete;
  PlatformWall& operator=(const PlatformWall&) = delete;

  // 0 when the decoder could not have its port.
  int DecoderPort() const;
  // Starts the wall server and the wall's services; `stream` gives a
  // camera's live address by its index code. Empty, or why not.
  std::string Start(std::function<std::string(const std::string& indexCode)> stream);
  // The wall search goes to the wall's resource answer.
  void Route(PlatformFront& front, const std::string& services) const;
  // The wall application's server (its list names the wall server).
  int AppPort() const { return app_.Port(); }
  int WallPort() const;
  // The requests the wall server received and what the decoder showed
  // since the last call.
  std::vector<std::string> NewEvents();

 private:
  PlatformSettings settings_;
  std::unique_ptr<WallDecoder> decoder_;
  std::unique_ptr<WallServer> server_;
  soaptestbed::DremmickServer walls_;
  soaptestbed::GemmrothServer app_;
  size_t requestsSeen_ = 0;
  size_t shownSeen_ = 0;
};

}  // namespace testbed
