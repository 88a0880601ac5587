// The bounds every SOAP call of the shipped library keeps besides the
// handle's per-step time-outs: the whole transfer of an answer, and its
// size. One call of each family against raw peers on 127.0.0.1: one that
// trickles, one that floods, and one that breaks its answer off, whose code
// is the family's code for a failed call.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>

#include "LoadedHalvoring.h"
#include "soaptestbed/RawHttpServer.h"
#include "soaptestbed/SearchServer.h"

using soaptestbed::RawHttpServer;

namespace {

using QueryFn = int32_t (*)(void*, const char*, int32_t, const char*, const char**);
using CommandFn = int32_t (*)(void*, const char*, int32_t, const char*);
using TimeOutFn = int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t);

// Small settings, so that each case ends in a few seconds.
constexpr int kTransferSeconds = 1;
constexpr int kStepSeconds = 5;
constexpr size_t kCapBytes = 1024 * 1024;

const std::string kRecordQuery =
    "<QueryCondition><Guid>cam-1</Guid><BeginTime>1399331289</BeginTime><EndTime>1399334889</EndTime>"
    "<RecTypes><RecType>1</RecType></RecTypes><NetZoneID>3</NetZoneID></QueryCondition>";
const std::string kManual =
    "<ManualCondition><recordSeconds>30</recordSeconds><Guid>g-1</Guid><recordType>2</recordType></ManualCondition>";
const std::string kLock =
    "<LockRecordCondition><Guid>g-1</Guid><BeginTime>1400000000</BeginTime><EndTime>1400003600</EndTime>"
    "<LockDurativeTime>86400</LockDurativeTime><RecTypes><RecType>1</RecType></RecTypes></LockRecordCondition>";
const std::string kCameraSearch =
    "<QueryCondition><cameraindexcode>cam-1</cameraindexcode><netzone>2</netzone><beginTime>2014-05-06T07:00:00Z"
    "</beginTime><endTime>2014-05-06T08:00:00Z</endTime><recTypes><recType>1</recType></recTypes></QueryCondition>";
const std::string kMonthly =
    "<QueryCondition><cameraindexcode>cam-1</cameraindexcode><Year>2014</Year><Month>5</Month></QueryCondition>";

struct Family {
  const char* name;
  uint32_t create, destroy, timeOut;  // the handle's ordinals
  uint32_t ordinal;                   // the call
  bool withResult;                    // a query with a result text, or a command
  const std::string* input;
};

const Family kFamilies[] = {
    {"RecordSearch", 3, 4, 5, 9, true, &kRecordQuery},
    {"RecorderSearch", 3, 4, 5, 117, true, &kRecordQuery},  // the recorder's own fixed step time-outs
    {"ManualRecordNvr", 16, 17, 18, 20, false, &kManual},
    {"LockRecordEnvr", 22, 23, 24, 25, true, &kLock},
    {"StoreCameraSearch", 128, 129, 131, 122, true, &kCameraSearch},
    {"StoreMonthly", 128, 129, 131, 123, true, &kMonthly},
};

void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

// An answer as a SOAP 1.2 peer may send it, `bodyBytes` long: an envelope
// whose header carries an element every client reads through (it is not
// marked mustUnderstand), the bulk of the answer.
std::string bigAnswer(size_t bodyBytes, bool withLength) {
  const std::string open =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
      "xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:p=\"urn:pad\"><SOAP-ENV:Header><p:Pad>";
  const std::string close = "</p:Pad></SOAP-ENV:Header><SOAP-ENV:Body><Result/></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  std::string body = open;
  body.append(bodyBytes - open.size() - close.size(), 'a');
  body += close;
  return "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n" +
         (withLength ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : std::string()) +
         "Connection: close\r\n\r\n" + body;
}

class Bounded : public LoadedHalvoring {
 protected:
  void SetUp() override {
    setenv("KAVREL_STORESVC_TRANSFER_TIMEOUT", std::to_string(kTransferSeconds).c_str(), 1);
    setenv("KAVREL_STORESVC_MAX_ANSWER_BYTES", std::to_string(kCapBytes).c_str(), 1);
    Load("bounds", 1);
  }
  void TearDown() override {
    if (family_ != nullptr && family_->create != 3 && other_ != nullptr) fn<HandleFn>(family_->destroy)(other_);
    Unload(2);
    unsetenv("KAVREL_STORESVC_TRANSFER_TIMEOUT");
    unsetenv("KAVREL_STORESVC_MAX_ANSWER_BYTES");
  }
  // The family's handle, with the small step time-outs.
  void Use(const Family& f) {
    family_ = &f;
    other_ = handle_;
    if (f.create != 3) {
      ASSERT_EQ(fn<CreateFn>(f.create)(&other_), 0);
    }
    ASSERT_EQ(fn<TimeOutFn>(f.timeOut)(other_, 0, kStepSeconds, kStepSeconds, kStepSeconds), 0);
  }
  int Call(int port) {
    if (family_->withResult) {
      const char* out = nullptr;
      return fn<QueryFn>(family_->ordinal)(other_, "127.0.0.1", port, family_->input->c_str(), &out);
    }
    return fn<CommandFn>(family_->ordinal)(other_, "127.0.0.1", port, family_->input->c_str());
  }
  // The code of the same call when the peer breaks its answer off.
  int FailedCode() {
    RawHttpServer broken("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nContent-Length: 4000\r\n\r\n<x");
    EXPECT_TRUE(broken.Start());
    const int code = Call(broken.Port());
    EXPECT_NE(code, 0);
    return code;
  }

  const Family* family_ = nullptr;
  void* other_ = nullptr;
};

class TricklingPeer : public Bounded, public ::testing::WithParamInterface<Family> {};

// One byte every half second: each within the step time-out, the whole far
// beyond the transfer time-out (the answer would take over a minute).
TEST_P(TricklingPeer, IsCutOffByTheTransferTimeOut) {
  Use(GetParam());
  const int failed = FailedCode();
  RawHttpServer trickling("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nContent-Length: 400\r\n\r\n" +
                          std::string(40, ' ') + "<SOAP-ENV:Envelope");
  trickling.SetTrickle(500);
  ASSERT_TRUE(trickling.Start());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Call(trickling.Port()), failed);
  // The transfer time-out, one step and the runtime's whole-second clock.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(kTransferSeconds + kStepSeconds + 1));
  EXPECT_EQ(trickling.RequestCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, TricklingPeer, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

class FloodingPeer : public Bounded, public ::testing::WithParamInterface<std::tuple<Family, bool>> {};

// An answer of 48 MiB against a cap of 1 MiB, announced by its length or
// not: refused with the family's failure code long before the peer got it
// all out (the loopback buffers hold a few MiB at most).
TEST_P(FloodingPeer, AnswerAboveTheCapIsRefusedUnread) {
  const auto& [family, withLength] = GetParam();
  Use(family);
  const int failed = FailedCode();
  const std::string answer = bigAnswer(48 * kCapBytes, withLength);
  RawHttpServer flooding(answer);
  ASSERT_TRUE(flooding.Start());
  EXPECT_EQ(Call(flooding.Port()), failed);
  flooding.Stop();
  EXPECT_LT(flooding.BytesSent(), answer.size() / 2) << "of " << answer.size();
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, FloodingPeer, ::testing::Combine(::testing::ValuesIn(kFamilies), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Family, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "WithLength" : "WithoutLength");
                         });

// A valid record list from the search service: read whole under the cap,
// refused above it (the call fails like any broken answer).
TEST_F(Bounded, RecordListsUnderAndAboveTheCap) {
  Use(kFamilies[0]);
  const int failed = FailedCode();
  soaptestbed::SearchServer server;
  ASSERT_TRUE(server.Start());
  const char* out = nullptr;
  const std::string fits = "<QueryResult>" + std::string(kCapBytes / 2, 'r') + "</QueryResult>";
  server.SetResult(fits);
  ASSERT_EQ(fn<QueryFn>(9)(handle_, "127.0.0.1", server.Port(), kRecordQuery.c_str(), &out), 0);
  EXPECT_EQ(std::string(out), fits);
  server.SetResult("<QueryResult>" + std::string(2 * kCapBytes, 'r') + "</QueryResult>");
  EXPECT_EQ(fn<QueryFn>(9)(handle_, "127.0.0.1", server.Port(), kRecordQuery.c_str(), &out), failed);
  server.Stop();
}

}  // namespace
