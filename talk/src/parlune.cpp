// The exported calls. Each takes the controller, built on first use; a
// clean-up refuses the calls that arrive while it runs and waits for those
// already running.
#include "parlune/parlune.h"

#include <condition_variable>
#include <mutex>

#include "CTalkCtrl.h"

namespace {

struct Guard {
  std::mutex lock;
  std::condition_variable idle;
  int running = 0;
  bool cleaning = false;
};

Guard& G() {
  static Guard guard;
  return guard;
}

// One export call in flight; false while a clean-up runs.
class Call {
 public:
  Call() {
    std::lock_guard<std::mutex> hold(G().lock);
    m_entered = !G().cleaning;
    if (m_entered) ++G().running;
  }
  ~Call() {
    if (!m_entered) return;
    std::lock_guard<std::mutex> hold(G().lock);
    if (--G().running == 0) G().idle.notify_all();
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  explicit operator bool() const { return m_entered; }

 private:
  bool m_entered = false;
};

}  // namespace

extern "C" {

int CreateParluneInstance(void) {
  Call call;
  CTalkCtrl* ctrl = call ? CTalkCtrl::Instance() : nullptr;
  return ctrl != nullptr ? ctrl->CreateInstance() : -1;
}

int StartParlune(const REQ_PARLUNE* request) {
  Call call;
  CTalkCtrl* ctrl = call ? CTalkCtrl::Instance() : nullptr;
  if (ctrl == nullptr || request == nullptr) return -1;
  return ctrl->Fun_AddStartTask(*request);
}

int StopParlune(int instanceId) {
  Call call;
  if (CTalkCtrl* ctrl = call ? CTalkCtrl::Instance() : nullptr) ctrl->PostStop(instanceId);
  return 0;
}

void DestroyParluneInstance(int instanceId) {
  Call call;
  if (CTalkCtrl* ctrl = call ? CTalkCtrl::Instance() : nullptr) ctrl->PostDestroy(instanceId);
}

int GetParluneingNumber(void) {
  Call call;
  CTalkCtrl* ctrl = call ? CTalkCtrl::Instance() : nullptr;
  return ctrl != nullptr ? ctrl->GetNumber() : 0;
}

void ParluneCleanUp(void) {
  {
    std::unique_lock<std::mutex> hold(G().lock);
    if (G().cleaning) return;
    G().cleaning = true;
    G().idle.wait(hold, [] { return G().running == 0; });
  }
  CTalkCtrl::Destroy();
  std::lock_guard<std::mutex> hold(G().lock);
  G().cleaning = false;
}

}  // extern "C"
