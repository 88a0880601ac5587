// The exported calls: each checks its arguments and forwards to the one
// library state of the process.
#include "pargoss/pargoss_client.h"

#include <cstring>
#include <string>

#include "PargossLibrary.h"
#include "PargossTalks.h"
#include "pargoss/PargossWire.h"

namespace {

PargossLibrary& Lib() { return PargossLibrary::Instance(); }

int BadArgument() {
  PargossLibrary::SetLastError(PARGOSS_ERR_BAD_ARGUMENT);
  return -1;
}

// Copies the record's memory as it is, padding and host byte order included, unlike the ints
// written by PutInt. A change to such a record's fields therefore changes what goes over the wire.
template <typename T>
std::string Bytes(const T& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

}  // namespace

extern "C" {

// Starts are counted, so each Init needs its own Fini.
int32_t PARGOSS_Init(void) { return Lib().Init(); }
int32_t PARGOSS_Fini(void) { return Lib().Fini(); }

int32_t PARGOSS_Login(const PARGOSS_LOGIN_INFO* request, PARGOSS_LOGIN_ANSWER* answer) {
  if (request == nullptr) return BadArgument();
  // The answer record is optional; it is cleared before the attempt, so a failed login leaves
  // zeros in it.
  if (answer != nullptr) std::memset(answer, 0, sizeof *answer);
  return Lib().Login(*request);
}

int32_t PARGOSS_Logout(int32_t login) { return Lib().Logout(login); }
int32_t PARGOSS_GetLastError(void) { return PargossLibrary::LastError(); }

int32_t PARGOSS_StartStream(int32_t login, const PARGOSS_STREAM_INFO* request) {
  if (request == nullptr) return BadArgument();
  return Lib().StartStream(login, *request);
}

int32_t PARGOSS_StopStream(int32_t login, int32_t stream) { return Lib().StopStream(login, stream); }

int32_t PARGOSS_ControlPtz(int32_t login, const PARGOSS_PTZ_INFO* request) {
  if (request == nullptr) return BadArgument();
  return Lib().Call(login, pargoss_wire::PGW_PTZ, Bytes(*request), nullptr);
}

int32_t PARGOSS_GetPtzConfig(int32_t login, const PARGOSS_CRUISE_QUERY* request, PARGOSS_CRUISE_ANSWER* answer) {
  if (request == nullptr || answer == nullptr) return BadArgument();
  std::string reply;
  if (Lib().Call(login, pargoss_wire::PGW_GET_CRUISE, Bytes(*request), &reply) != 0) return -1;
  // A reply shorter than the record leaves the remaining fields zero, and a longer one is cut to
  // the record's size.
  std::memset(answer, 0, sizeof *answer);
  std::memcpy(answer, reply.data(), reply.size() < sizeof *answer ? reply.size() : sizeof *answer);
  // The gateway's count is not trusted beyond what the record holds.
  if (answer->pointCount < 0) answer->pointCount = 0;
  // With the count kept between 0 and the array's size, a caller can loop over the points by it.
  if (answer->pointCount > PARGOSS_CRUISE_POINTS) answer->pointCount = PARGOSS_CRUISE_POINTS;
  return 0;
}

// A count outside the range is refused here, not clamped as in the query: the caller gets an error
// and nothing is sent. Both 0 and the full PARGOSS_CRUISE_POINTS are accepted.
int32_t PARGOSS_SetPtzConfig(int32_t login, const PARGOSS_CRUISE_CONFIG* request) {
  if (request == nullptr || request->pointCount < 0 || request->pointCount > PARGOSS_CRUISE_POINTS) {
    return BadArgument();
  }
  return Lib().Call(login, pargoss_wire::PGW_SET_CRUISE, Bytes(*request), nullptr);
}

// The result is a talk handle, 0 or above, for the two calls below; they need the same login with
// it.
int32_t PARGOSS_StartParlune(int32_t login, const PARGOSS_TALK_INFO* request) {
  if (request == nullptr) return BadArgument();
  return PargossTalks::Instance().Start(login, *request);
}

int32_t PARGOSS_SendTalkData(int32_t login, const PARGOSS_TALK_DATA* data) {
  if (data == nullptr) return BadArgument();
  // The length is checked further down in Send, after the handle, so a bad handle is reported
  // first.
  return PargossTalks::Instance().Send(login, *data);
}

int32_t PARGOSS_StopParlune(int32_t login, int32_t talk) { return PargossTalks::Instance().Stop(login, talk); }

}  // extern "C"
