/*
 * Uploads one file to the storage server on its own thread and reports through the callback in the
 * parameters: state 1 for progress, then one last notice with 0 for failure, 2 for cancel or 3 for
 * success. Start ends an earlier run before beginning the next, so an object can be reused. Stop
 * asks for a cancel through a flag the storage client watches and then waits for the thread. The
 * result has its own lock and is ready to read once state 3 arrives.
 */
#include "pictures/StorageUploadOper.h"

#include <chrono>
#include <cstring>
#include <filesystem>

#include "codepage/codepage.h"
#include "mirrel/mirrel.h"
#include "pictures/PictureText.h"
#include "rostavel/rostavel.h"

// A std::thread destroyed while still joinable ends the process, so the run is stopped first.
CStorageUploadOper::~CStorageUploadOper() { Stop(); }

intptr_t CStorageUploadOper::Start(const UPLOAD_OPER_PARAM& param) {
  Stop();
  // Stop may have raised the flag; left at 1 it would cancel the new run at once.
  __atomic_store_n(&m_cancel, 0, __ATOMIC_RELAXED);
  m_param = param;
  {
    std::lock_guard<std::mutex> hold(m_doneLock);
    // Cleared before the thread exists, or a very short run could have its end mark overwritten.
    m_bDone = false;
  }
  try {
    m_thread = std::thread([this] { DoneUpload(); });
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> hold(m_doneLock);
    m_bDone = true;
    return -1;
  }
  return reinterpret_cast<intptr_t>(this);
}

void CStorageUploadOper::Stop() {
  if (!m_thread.joinable()) return;
  // True when the callback stops or frees the operation from the upload thread. A thread cannot
  // join itself, so it is let go and ends after the notice returns.
  if (m_thread.get_id() == std::this_thread::get_id()) {
    m_thread.detach();
    return;
  }
  __atomic_store_n(&m_cancel, 1, __ATOMIC_RELAXED);
  {
    std::unique_lock<std::mutex> hold(m_doneLock);
    // The time limit decides only whether a warning is logged; the join below waits as long as the
    // thread needs.
    if (!m_doneWake.wait_for(hold, std::chrono::milliseconds(3000), [this] { return m_bDone; })) {
      mirrel_write(MIRREL_WARN, "MainUI", "<%d>\t<%s>,upload %s still running after 3000 ms, waiting", __LINE__,
                   "CStorageUploadOper::Stop", m_param.localPath.c_str());
    }
  }
  m_thread.join();
}

void CStorageUploadOper::GetResult(UPLOAD_RESULT_INFO& out) const {
  std::lock_guard<std::mutex> hold(m_lock);
  out = m_result;
}

void CStorageUploadOper::Notify(int state, double total, double done) {
  // Progress that moved less than one percent since the last notice is dropped: with a total of
  // 200 and 10 reported, 11 is dropped and 12 goes out. A total of 0 gives NaN, which is not below
  // 1.0, so that notice goes out.
  if (state == 1 && (done - m_lastDone) * 100 / total < 1.0) return;
  m_lastTotal = total;
  m_lastDone = done;
  // Comes last because the callback may free this object.
  if (m_param.notify != nullptr) m_param.notify(this, state, total, done, m_param.userData);
}

int CStorageUploadOper::OnStorageProgress(void* data, double, double, double uploadTotal, double uploadDone) {
  static_cast<CStorageUploadOper*>(data)->Notify(1, uploadTotal, uploadDone);
  return 0;
}

void CStorageUploadOper::DoneUpload() {
  const std::string path = m_param.localPath;
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,DoneUpload %s Start", __LINE__, "DoneUpload", path.c_str());
  std::error_code error;
  uintmax_t length = std::filesystem::file_size(LocalPath(path), error);
  if (error) {
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,DoneUpload Fail, open %s Fail %d", __LINE__, "DoneUpload",
                 path.c_str(), error.value());
    LastNotify(0, 0, 0);
    return;
  }
  {
    m_lastTotal = 0;
    m_lastDone = 0;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      // Clears the file id of an earlier run, so a retry that fails cannot pass as finished with
      // the old one.
      m_result = UPLOAD_RESULT_INFO();
      m_result.fileSize = static_cast<int64_t>(length);
    }
    const double size = static_cast<double>(length);
    Notify(1, size, 0);
    STORAGE_SERVER_INFO server;
    std::memset(&server, 0, sizeof(server));
    codepage::CopyField(server.ip, m_param.serverAddress.c_str());
    server.port = m_param.port;
    // The whole field, not a 31-character cut: longer names and passwords
    // exist and were refused before.
    codepage::CopyField(server.user, m_param.user.c_str());
    codepage::CopyField(server.password, m_param.password.c_str());
    server.progress = &CStorageUploadOper::OnStorageProgress;
    server.progressData = this;
    server.cancel = &m_cancel;
    STORAGE_UPLOAD_PARAM upload;
    std::memset(&upload, 0, sizeof(upload));
    STORAGE_UPLOAD_RESULT reply;
    std::memset(&reply, 0, sizeof(reply));
    int answer = rostavel_file_upload(&server, LocalPath(path).c_str(), &upload, &reply);
    if (__atomic_load_n(&m_cancel, __ATOMIC_RELAXED) == 1) {
      // A cancel ends the transfer with a failure answer of the client: it
      // is still a cancel.
      LastNotify(2, m_lastTotal, m_lastDone);
    } else if (answer != 0) {
      mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,rostavel_file_upload fail, %s, %s", __LINE__, "DoneUpload",
                   path.c_str(), reply.msg);
      LastNotify(0, size, 0);
    } else {
      {
        // The result must be stored before the last notice, whose receiver reads it through
        // GetResult. The time texts are divided by 1000 with the rest dropped, so 5500 becomes 5;
        // an empty text gives 0.
        std::lock_guard<std::mutex> hold(m_lock);
        m_result.fileId = reply.id;
        m_result.thumbUrl = reply.thumbUrl;
        m_result.message = reply.msg;
        m_result.beginTime = std::strtoll(reply.beginTime, nullptr, 10) / 1000;
        m_result.endTime = std::strtoll(reply.endTime, nullptr, 10) / 1000;
      }
      mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,rostavel_file_upload sucess, %s, %s", __LINE__, "DoneUpload",
                   path.c_str(), reply.msg);
      LastNotify(3, size, size);
    }
  }
}

// The run counts as ended before its last notice: the owner may free the
// operation inside it, after which the thread touches nothing of it.
void CStorageUploadOper::LastNotify(int state, double total, double done) {
  {
    std::lock_guard<std::mutex> hold(m_doneLock);
    m_bDone = true;
  }
  m_doneWake.notify_all();
  Notify(state, total, done);
}
