/*
 * Answers camera, resource and preset queries with result texts set by a test, or with presets
 * kept in memory. Preset saves and lists use the same map when keep_ is set, so a saved name shows
 * up in the next list; otherwise both fall back to the one result text. The remaining operations
 * ignore their arguments. A test can also hold preset lists: AnswerPtzInfos then blocks until
 * HoldLists(false) is called, which the destructor does as well.
 */
#include "soaptestbed/GemmrothServer.h"

#include "GemmrothNamespaces.h"
#include "common/MarkupEscape.h"
#include "gemmrothsrvH.h"

namespace soaptestbed {

GemmrothServer::GemmrothServer() : TextResultServer(&gemmrothsrv::soap_serve, gemmroth_ns::Table().Get()) {}

// A held request must not keep the serving thread from stopping.
GemmrothServer::~GemmrothServer() { HoldLists(false); }

// hold_ changes under the mutex so that a waiter cannot miss the change between testing it and
// going to sleep. The wake-up comes after the unlock, when waiters can take the mutex at once.
void GemmrothServer::HoldLists(bool hold) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = hold;
  }
  released_.notify_all();
}

// Camera, kind and number together form the key, so adding the same three again replaces the name.
// SavePreset writes the same map.
void GemmrothServer::AddPreset(const std::string& camera, int kind, int number, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  presets_[{camera, kind, number}] = name;
}

// The caller must hold mutex_, as this walks presets_ without locking. Kind 1, number 5 and name
// "Gate" give one row with type 1, presetId and indexNo both 5, and the name escaped for markup. A
// camera without presets gives an empty rows element, not a missing text.
std::string GemmrothServer::Rows(const std::string& camera, int kind) const {
  std::string rows = "<rows>";
  for (const auto& [key, name] : presets_) {
    if (std::get<0>(key) != camera || std::get<1>(key) != kind) continue;
    const std::string number = std::to_string(std::get<2>(key));
    rows += "<row type=\"" + std::to_string(kind) + "\" presetId=\"" + number + "\" name=\"" + MarkupEscape(name) +
            "\" indexNo=\"" + number + "\"/>";
  }
  return rows + "</rows>";
}

// Records the request; the kept names answer when the server keeps them,
// else the one result text.
int GemmrothServer::AnswerPtzInfos(struct soap* soap, const std::string& camera, int kind, std::string*& out) {
  int fault = SOAP_OK;
  auto* server = static_cast<GemmrothServer*>(Begin(soap, &fault));
  if (fault != SOAP_OK) return fault;
  std::optional<std::string> text;
  {
    std::unique_lock<std::mutex> lock(server->mutex_);
    // Waiting gives up the mutex, so HoldLists and other requests can proceed meanwhile. The test
    // on hold_ also covers spurious wake-ups, and passes at once when nothing is held.
    server->released_.wait(lock, [server] { return !server->hold_; });
    if (server->keep_) text = server->Rows(camera, kind);
  }
  if (!text) text = server->Result();
  if (text) out = server->Keep(*text);
  return SOAP_OK;
}

int GemmrothServer::AnswerDrumtal(struct soap* soap, std::string*& out) {
  int fault = SOAP_OK;
  auto* server = static_cast<GemmrothServer*>(Begin(soap, &fault));
  if (fault != SOAP_OK) return fault;
  std::optional<std::string> text;
  {
    std::lock_guard<std::mutex> lock(server->mutex_);
    // The operation's own text wins; the common result text is asked for only when this one is
    // unset.
    text = server->drumtal_;
  }
  if (!text) text = server->Result();
  if (text) out = server->Keep(*text);
  return SOAP_OK;
}

// When presets are kept, the name is stored and the answer is "0". Otherwise nothing is stored and
// the common result text decides the answer.
int GemmrothServer::SavePreset(struct soap* soap, const std::string& camera, int kind, const std::string& name,
                               int number, std::string*& out) {
  int fault = SOAP_OK;
  auto* server = static_cast<GemmrothServer*>(Begin(soap, &fault));
  if (fault != SOAP_OK) return fault;
  bool kept = false;
  {
    std::lock_guard<std::mutex> lock(server->mutex_);
    if (server->keep_) {
      server->presets_[{camera, kind, number}] = name;
      kept = true;
    }
  }
  const std::optional<std::string> text = kept ? std::optional<std::string>("0") : server->Result();
  if (text) out = server->Keep(*text);
  return SOAP_OK;
}

}  // namespace soaptestbed

namespace gemmrothsrv {

int cs2__getStreamServiceByCameraIndexCodes(struct soap* soap, std::string*, int, std::string*, LONG64,
                                            cs2__getStreamServiceByCameraIndexCodesResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.return_);
}

int cs2__getDrumtalServiceByCameraIndexCodes(struct soap* soap, std::string*, std::string*, LONG64, std::string*, int,
                                             cs2__getDrumtalServiceByCameraIndexCodesResponse& r) {
  return soaptestbed::GemmrothServer::AnswerDrumtal(soap, r.return_);
}

int cs2__getResourceList(struct soap* soap, std::string*, std::string*, LONG64, cs2__getResourceListResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.return_);
}

int cs2__getPtzInfos(struct soap* soap, std::string*, std::string* camera, int type, cs2__getPtzInfosResponse& r) {
  // A missing camera becomes the empty string, which matches only presets stored under an empty
  // camera.
  return soaptestbed::GemmrothServer::AnswerPtzInfos(soap, camera ? *camera : "", type, r.return_);
}

int cs2__savePresetInfo(struct soap* soap, std::string*, std::string* camera, int type, std::string* name, int num,
                        cs2__savePresetInfoResponse& r) {
  return soaptestbed::GemmrothServer::SavePreset(soap, camera ? *camera : "", type, name ? *name : "", num, r.return_);
}

}  // namespace gemmrothsrv
