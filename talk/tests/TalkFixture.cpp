/*
 * Plays the host's part against the exported calls. SetUp points sound and registry at files in a
 * temporary folder, starts both gateways and publishes the fixture in g_host. Requests take their
 * ports from those gateways, so they can be built only after that. Results come in through
 * OnResult, which stores them under lock_ and wakes WaitResult. The tone helpers reduce sent,
 * played and recorded audio to a frequency that a test can compare.
 */
#include "TalkFixture.h"

#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "codepage/codepage.h"
#include "orlinde/VoiceCodec.h"
#include "testbed/ToneSignal.h"
#include "winapi/registry.h"

namespace fs = std::filesystem;

namespace {

// OnResult is static and finds the fixture here, not through pUserData, which a test may set to
// null.
TalkHost* g_host = nullptr;

// The codec numbers of the library's voice-type table.
int CodecOf(int voiceType) {
  // Voice types and codec numbers differ, for example 2 becomes 1 and 7 becomes 9, so a voice type
  // must pass through here before Open. Types without a case, such as 0, give 3.
  switch (voiceType) {
    case 1: return 2;
    case 2: return 1;
    case 5: return 5;
    case 6: return 4;
    case 7: return 9;
    case 8: return 7;
    default: return 3;
  }
}

void SetAccount(const char* user, const char* password) {
  HKEY key = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kavrel\\Parlune", 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  // The added 1 counts the terminating zero, which belongs to REG_SZ data.
  RegSetValueExA(key, "PargossUser", 0, REG_SZ, reinterpret_cast<const BYTE*>(user), static_cast<DWORD>(strlen(user) + 1));
  RegSetValueExA(key, "PargossPassword", 0, REG_SZ, reinterpret_cast<const BYTE*>(password),
                 static_cast<DWORD>(strlen(password) + 1));
  RegCloseKey(key);
}

}  // namespace

void TalkHost::SetUp() {
  char pattern[] = "/tmp/parlune-XXXXXX";
  folder_ = mkdtemp(pattern);
  recordFolder_ = folder_ + "/records/talks";
  const std::string tone = folder_ + "/microphone.wav";
  // Half a second at 16000 samples a second, so 8000 samples.
  ASSERT_TRUE(testbed::WriteWav(tone, testbed::ToneSamples(1000, 16000, 0.5), 16000));
  setenv("KAVREL_SOUND_DEVICE", "file", 1);
  setenv("KAVREL_SOUND_CAPTURE_FILE", tone.c_str(), 1);
  setenv("KAVREL_SOUND_PLAYBACK_FILE", (folder_ + "/played.wav").c_str(), 1);
  // Has to come before SetAccount, which writes into the registry named here.
  setenv("KAVREL_REGISTRY", (folder_ + "/registry").c_str(), 1);
  SetAccount("talker", "talk-secret");
  access_ = std::make_unique<testbed::AccessGatewayServer>();
  access_->SetCredentials("talker", "talk-secret");
  access_->Start();
  cascade_ = std::make_unique<testbed::CascadeGatewayServer>([](const std::string&) { return std::string(); });
  ASSERT_TRUE(cascade_->Start());
  g_host = this;
}

// The clean-up goes first: tasks still queued can report while g_host is set, and sessions can end
// while the gateways still run.
void TalkHost::TearDown() {
  ParluneCleanUp();
  g_host = nullptr;
  access_.reset();
  cascade_.reset();
  fs::remove_all(folder_);
}

void TalkHost::OnResult(PARLUNE_RESULT result) {
  TalkHost* host = g_host;
  if (host == nullptr) return;
  const HostResult r{codepage::GbkToUtf8(std::string(result.szText, strnlen(result.szText, sizeof result.szText))),
                     result.iInstanceId, result.iStatus, result.pUserData};
  // Runs before lock_ is taken, so the hook may wait or call Results() without a deadlock.
  // WaitResult sees this result only after the hook returns.
  if (host->onResult_) host->onResult_(r);
  std::lock_guard<std::mutex> hold(host->lock_);
  host->results_.push_back(r);
  host->changed_.notify_all();
}

REQ_PARLUNE TalkHost::AccessRequest(int id, int voiceType) {
  REQ_PARLUNE r;
  std::memset(&r, 0, sizeof r);
  r.wembarinfo.iReserved = -1;
  r.iInstanceId = id;
  r.iVoiceType = voiceType;
  r.iDeviceType = 10001;
  r.bRecord = 1;
  std::snprintf(r.szRecordPath, sizeof r.szRecordPath, "%s", recordFolder_.c_str());
  // The slashes and dots test the naming of recordings: "/../" has to come out as four
  // underscores.
  std::snprintf(r.szDeviceName, sizeof r.szDeviceName, "%s", codepage::Utf8ToGbk("东门/../摄像机").c_str());
  std::snprintf(r.deviceinfo.szDeviceIndexCode, sizeof r.deviceinfo.szDeviceIndexCode, "DEV-001");
  std::snprintf(r.deviceinfo.szYorlinURL, sizeof r.deviceinfo.szYorlinURL, "127.0.0.1");
  r.deviceinfo.iPort = access_->Port();
  r.pfnResultCallback = OnResult;
  r.pUserData = this;
  return r;
}

// Voice type 0 is only a filler, as the tests set the codec of a cascade talk at the gateway.
REQ_PARLUNE TalkHost::CascadeRequest(int id) {
  REQ_PARLUNE r = AccessRequest(id, 0);
  r.bCascade = 1;
  r.iDeviceType = 10002;  // not checked on this path
  std::snprintf(r.wembarinfo.szWembarIp, sizeof r.wembarinfo.szWembarIp, "127.0.0.1");
  r.wembarinfo.iWembarPort = cascade_->Port();
  std::snprintf(r.wembarinfo.szCameraCode, sizeof r.wembarinfo.szCameraCode, "CAM-7");
  return r;
}

// Results are never removed, so n counts from the start of the test and not from the last wait. On
// a timeout the failure is recorded and status 99 returned, which matches neither the 0 nor the -1
// that tests expect.
HostResult TalkHost::WaitResult(size_t n) {
  std::unique_lock<std::mutex> hold(lock_);
  if (!changed_.wait_for(hold, std::chrono::seconds(20), [&] { return results_.size() >= n; })) {
    ADD_FAILURE() << "no result " << n;
    return HostResult{"", 0, 99, nullptr};
  }
  return results_[n - 1];
}

std::vector<HostResult> TalkHost::Results() {
  std::lock_guard<std::mutex> hold(lock_);
  return results_;
}

// Nobody notifies this local condition variable, so each wait is a pause of about 10 ms. The
// condition is tested before the clock, so one that already holds succeeds even with a timeout of
// 0. No fixture lock is held, so it may call Results().
bool TalkHost::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::mutex m;
  std::condition_variable never;
  std::unique_lock<std::mutex> hold(m);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    never.wait_for(hold, std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<std::string> TalkHost::ToneFrames(int voiceType, double seconds) {
  orlinde::VoiceEncoder encoder;
  EXPECT_TRUE(encoder.Open(CodecOf(voiceType)));
  const auto tone = testbed::ToneSamples(1000, encoder.SampleRate(), seconds);
  std::vector<std::string> frames;
  const size_t frame = static_cast<size_t>(encoder.FrameSamples());
  // Only whole frames are encoded: with 320-sample frames, 4000 samples give 12 frames and the
  // last 160 are dropped.
  for (size_t at = 0; at + frame <= tone.size(); at += frame) {
    for (auto& packet : encoder.Encode(tone.data() + at)) frames.push_back(std::move(packet));
  }
  return frames;
}

double TalkHost::FramesFrequency(int voiceType, const std::vector<std::string>& frames) {
  orlinde::VoiceDecoder decoder;
  EXPECT_TRUE(decoder.Open(CodecOf(voiceType)));
  std::vector<int16_t> heard;
  // One decoder takes the frames in order and collects them in one buffer, so the frequency is
  // measured over the whole talk.
  for (const std::string& frame : frames) decoder.Decode(frame.data(), frame.size(), heard);
  return testbed::ToneFrequency(heard, decoder.SampleRate());
}

double TalkHost::FileFrequency(int voiceType, const std::string& path, size_t skip) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A file with nothing after its head gives 0, which fails a comparison with 1000 Hz.
  if (bytes.size() <= skip) return 0;
  return FramesFrequency(voiceType, {bytes.substr(skip)});
}

double TalkHost::PlayedFrequency() {
  std::vector<int16_t> played;
  int rate = 0;
  if (!testbed::ReadWav(folder_ + "/played.wav", played, rate)) return 0;
  return testbed::ToneFrequency(played, rate);
}

std::vector<std::string> TalkHost::Recordings() {
  std::vector<std::string> names;
  if (!fs::exists(recordFolder_)) return names;
  for (const auto& entry : fs::directory_iterator(recordFolder_)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting makes back() repeatable for the same set of files.
  std::sort(names.begin(), names.end());
  return names;
}

size_t TalkHost::Bytes(const std::vector<std::string>& frames) {
  size_t n = 0;
  for (const auto& f : frames) n += f.size();
  return n;
}
