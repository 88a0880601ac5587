// A host of the talk library for the tests: the library's callback records
// every result, the sound card is a pair of files (a 1 kHz tone as the
// microphone, the played audio into a WAV file), the account comes from a
// registry file of the test's own, and both gateway stand-ins run on
// loopback.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "parlune/parlune.h"
#include "testbed/AccessGatewayServer.h"
#include "testbed/CascadeGatewayServer.h"

struct HostResult {
  std::string text;  // UTF-8
  int id;
  int status;
  void* user;
};

class TalkHost : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  REQ_PARLUNE AccessRequest(int id, int voiceType);
  REQ_PARLUNE CascadeRequest(int id);
  // Waits for the n-th result (from 1) of the test.
  HostResult WaitResult(size_t n);
  std::vector<HostResult> Results();
  // Waits for a condition, up to a generous bound.
  static bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000);
  // Frames of a 1 kHz tone encoded as the voice type's codec.
  static std::vector<std::string> ToneFrames(int voiceType, double seconds);
  // The frequency that frames of the voice type decode to.
  static double FramesFrequency(int voiceType, const std::vector<std::string>& frames);
  static double FileFrequency(int voiceType, const std::string& path, size_t skip);
  double PlayedFrequency();
  // The recording files in the recording folder.
  std::vector<std::string> Recordings();
  static size_t Bytes(const std::vector<std::string>& frames);

  std::string folder_;
  std::string recordFolder_;
  std::unique_ptr<testbed::AccessGatewayServer> access_;
  std::unique_ptr<testbed::CascadeGatewayServer> cascade_;
  // Runs inside the host's callback, on the library's thread, before the
  // result is recorded.
  std::function<void(const HostResult&)> onResult_;

 private:
  static void OnResult(PARLUNE_RESULT result);

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<HostResult> results_;
};
